#include "audrin/core/cWavReader.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "audrin/core/SoundWorkspace.h"

namespace velmora::audrin {

namespace {

constexpr std::uint32_t fourcc(const char (&text)[5]) {
    return std::uint32_t(std::uint8_t(text[0])) | std::uint32_t(std::uint8_t(text[1])) << 8 |
           std::uint32_t(std::uint8_t(text[2])) << 16 | std::uint32_t(std::uint8_t(text[3])) << 24;
}

std::uint32_t u32At(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
std::uint16_t u16At(const std::uint8_t* p) { return std::uint16_t(p[0] | p[1] << 8); }

// Size of a chunk's data with its pad byte.
std::int64_t paddedSize(std::uint32_t size) { return std::int64_t(size) + (size & 1u); }

// Largest byte count the format record's frame rate may imply: the nominal
// workspace and the output's data size (4 x frames per second x whole seconds,
// plus the 44-byte header) must fit a signed 32-bit size.
constexpr std::int64_t MaxDataBytes = std::numeric_limits<std::int32_t>::max() - 44;

}  // namespace

WavReaderError::WavReaderError(int code, std::string description)
    : std::runtime_error(description), m_code(code), m_source(cWavReader::ErrorSource),
      m_description(std::move(description)) {}

std::string cWavReader::describe(int code) {
    switch (code) {
    case NotStereo16: return "Only stereo 16 bit wave files supported.";
    case CannotOpen: return "Unable to open file.";
    case NotWave: return "Not a Wave file.";
    case NoFormatChunk: return "Unable to retrieve format chunk";
    case FormatReadFailed: return "Error reading format";
    case NoFileOpen: return "No Wave File Open";
    case NoMemory: return "Insufficient memory";
    case PositionOutOfRange: return "Position out of range";
    case FrameRateOutOfRange: return "Frame rate out of range.";
    default: return "Unknown error";
    }
}

cWavReader::~cWavReader() { CloseFile(); }

void cWavReader::RaiseReaderError(int code) { throw WavReaderError(code, describe(code)); }

void cWavReader::closeHandle() {
    if (m_file != nullptr) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    std::string().swap(m_image);
}

void cWavReader::CloseFile() {
    if (m_file == nullptr) return;
    closeHandle();
    FreeReadBuffer();
    m_lastReadBytes = 0;
    m_dataStart = 0;
    m_dataSize = 0;
    m_position = 0;
}

void cWavReader::AllocateReadBuffer() {
    FreeReadBuffer();
    try {
        m_buffer.assign(std::size_t(4) * ReadBufferBytes, 0);
    } catch (const std::bad_alloc&) {
        m_buffer.clear();
    }
}

void cWavReader::FreeReadBuffer() { std::vector<std::uint8_t>().swap(m_buffer); }

void cWavReader::setFileName(const std::string& name) {
    if (OpenFile(name)) m_fileName = name;
}

std::size_t cWavReader::readAt(std::int64_t offset, void* into, std::size_t count) {
    if (offset < 0 || offset >= m_fileSize || count == 0) return 0;
    if (fseeko(m_file, off_t(offset), SEEK_SET) != 0) return 0;
    return std::fread(into, 1, count, m_file);
}

bool cWavReader::findRiff(Chunk& riff) {
    // Top-level chunks from the file's start: the first RIFF chunk of form type
    // WAVE; other chunks (and RIFF chunks of other forms) are stepped over.
    std::int64_t pos = 0;
    while (pos + 8 <= m_fileSize) {
        std::uint8_t header[12] = {};
        std::size_t got = readAt(pos, header, sizeof header);
        if (got < 8) return false;
        std::uint32_t id = u32At(header);
        std::uint32_t size = u32At(header + 4);
        if (id == fourcc("RIFF") && got == 12 && u32At(header + 8) == fourcc("WAVE")) {
            riff.id = id;
            riff.size = size;
            riff.dataOffset = pos + 8;
            return true;
        }
        pos += 8 + paddedSize(size);
    }
    return false;
}

bool cWavReader::findSubChunk(std::uint32_t id, std::int64_t parentEnd, Chunk& found) {
    // From the current position to the parent's end (and never past the file's).
    std::int64_t end = std::min(parentEnd, m_fileSize);
    std::int64_t pos = m_position;
    while (pos + 8 <= end) {
        std::uint8_t header[8];
        if (readAt(pos, header, sizeof header) < 8) return false;
        std::uint32_t size = u32At(header + 4);
        if (u32At(header) == id) {
            found.id = id;
            found.size = size;
            found.dataOffset = pos + 8;
            return true;
        }
        pos += 8 + paddedSize(size);
    }
    return false;
}

bool cWavReader::OpenFile(const std::string& name) {
    CloseFile();
    if (name.empty()) return false;

    m_file = std::fopen(name.c_str(), "rb");
    if (m_file == nullptr) RaiseReaderError(CannotOpen);
    return openStream();
}

bool cWavReader::OpenImage(std::string image) {
    CloseFile();
    m_image = std::move(image);
    if (!m_image.empty()) m_file = fmemopen(m_image.data(), m_image.size(), "rb");
    if (m_file == nullptr) {
        m_image.clear();
        RaiseReaderError(CannotOpen);
    }
    return openStream();
}

bool cWavReader::openStream() {
    auto fail = [this](int code) {
        closeHandle();
        FreeReadBuffer();
        m_position = m_dataStart = m_dataSize = m_lastReadBytes = 0;
        RaiseReaderError(code);
    };
    if (fseeko(m_file, 0, SEEK_END) != 0) fail(CannotOpen);
    m_fileSize = ftello(m_file);
    if (m_fileSize < 0) fail(CannotOpen);
    m_position = 0;

    Chunk riff;
    if (!findRiff(riff)) fail(NotWave);
    // Positions are 32-bit: a RIFF chunk that starts beyond that is not read.
    if (riff.dataOffset + 4 > std::numeric_limits<std::int32_t>::max()) fail(NotWave);
    m_position = std::int32_t(riff.dataOffset + 4);  // just past the form type
    std::int64_t riffEnd = riff.dataOffset + std::int64_t(riff.size);

    Chunk fmt;
    if (!findSubChunk(fourcc("fmt "), riffEnd, fmt)) fail(NoFormatChunk);
    // The format buffer holds 50 bytes; a longer chunk gives its first 50.
    std::uint8_t format[50] = {};
    std::size_t want = std::min<std::size_t>(fmt.size, sizeof format);
    readAt(fmt.dataOffset, format, want);
    if (std::ferror(m_file)) fail(FormatReadFailed);
    std::int64_t afterFmt = fmt.dataOffset + paddedSize(fmt.size);

    m_format.formatTag = u16At(format);
    m_format.channels = u16At(format + 2);
    m_format.framesPerSec = std::int32_t(u32At(format + 4));
    m_format.avgBytesPerSec = std::int32_t(u32At(format + 8));
    m_format.blockAlign = u16At(format + 12);
    m_format.bitsPerSample = u16At(format + 14);
    m_format.extraSize = u16At(format + 16);
    if (m_format.bitsPerSample != 16 || m_format.channels != 2) fail(NotStereo16);

    if (afterFmt > std::numeric_limits<std::int32_t>::max()) fail(NoFileOpen);
    m_position = std::int32_t(afterFmt);
    Chunk data;
    if (!findSubChunk(fourcc("data"), riffEnd, data)) fail(NoFileOpen);
    if (data.dataOffset > std::numeric_limits<std::int32_t>::max()) fail(NoFileOpen);
    m_dataStart = std::int32_t(data.dataOffset);
    // A data chunk that claims more than the file holds (a truncated file) is
    // read to the file's end.
    std::int64_t size = std::min<std::int64_t>(data.size, m_fileSize - data.dataOffset);
    size = std::min<std::int64_t>(size, std::numeric_limits<std::int32_t>::max() - data.dataOffset);
    m_dataSize = std::int32_t(std::max<std::int64_t>(size, 0));
    m_position = m_dataStart;

    // The frame rate sizes the workspace and the output: 0 has no sound, and a
    // rate whose whole seconds would not fit a 32-bit size is refused here.
    if (m_format.framesPerSec <= 0) fail(FrameRateOutOfRange);
    std::int64_t frames = AudioLength();
    std::int64_t seconds = std::max<std::int64_t>((frames + m_format.framesPerSec - 1) / m_format.framesPerSec, 6);
    if (seconds > std::numeric_limits<std::int16_t>::max() || 4 * std::int64_t(m_format.framesPerSec) * seconds > MaxDataBytes)
        fail(FrameRateOutOfRange);

    AllocateReadBuffer();
    if (m_buffer.empty()) fail(NoMemory);
    m_lastReadBytes = 0;
    return true;
}

bool cWavReader::Read() {
    if (m_file == nullptr) RaiseReaderError(NoFileOpen);
    std::int64_t remaining = std::int64_t(m_dataStart) + m_dataSize - m_position;
    std::int32_t count;
    bool more;
    if (ReadBufferBytes < remaining) {
        count = ReadBufferBytes;
        more = true;
    } else if (remaining > 0) {
        count = std::int32_t(remaining);
        more = false;
    } else {
        return false;
    }
    std::size_t got = readAt(m_position, m_buffer.data(), std::size_t(count));
    // A short read (the file shrank since it was opened) leaves silence, not
    // the previous block, in the part it did not fill.
    if (got < std::size_t(count)) std::memset(m_buffer.data() + got, 0, std::size_t(count) - got);
    m_position += count;
    m_lastReadBytes = count;
    return more;
}

void cWavReader::SeekAbsolute(std::int32_t frame) {
    if (frame < 0 || std::int64_t(frame) * 4 > m_dataSize) RaiseReaderError(PositionOutOfRange);
    m_position = m_dataStart + frame * 4;
}

void cWavReader::SeekRelative(std::int32_t frames) {
    std::int64_t p = std::int64_t(m_position) - m_dataStart;
    std::int64_t target = p + std::int64_t(frames) * 4;
    if (target > m_dataSize || target < 0) RaiseReaderError(PositionOutOfRange);
    m_position = std::int32_t(m_dataStart + target);
}

}  // namespace velmora::audrin
