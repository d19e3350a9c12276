#pragma once
// Reader of 16-bit stereo RIFF WAVE files. It walks the RIFF structure itself,
// finds the `fmt ` and `data` chunks, and hands the sound data out in blocks of
// 131,072 bytes (32,768 frames) of raw interleaved little-endian frames.
//
// Each object owns its file and read buffer, so a worker thread can hold its
// own reader; a program keeps one (see SoundEngine).

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace velmora::audrin {

// A numbered reader error: number 29670 + code, a source and a description.
class WavReaderError : public std::runtime_error {
public:
    WavReaderError(int code, std::string description);
    int code() const { return m_code; }
    int number() const { return 29670 + m_code; }
    const std::string& source() const { return m_source; }
    const std::string& description() const { return m_description; }

private:
    int m_code;
    std::string m_source;
    std::string m_description;
};

class cWavReader {
public:
    // Error codes of RaiseReaderError.
    enum ErrorCode : int {
        NotStereo16 = 1,        // "Only stereo 16 bit wave files supported."
        CannotOpen = 2,         // "Unable to open file."
        NotWave = 3,            // "Not a Wave file."
        NoFormatChunk = 4,      // "Unable to retrieve format chunk"
        FormatReadFailed = 5,   // "Error reading format"
        NoFileOpen = 6,         // "No Wave File Open"
        NoMemory = 7,           // "Insufficient memory"
        PositionOutOfRange = 8, // "Position out of range"
        FrameRateOutOfRange = 9 // "Frame rate out of range." (0, or a sound whose workspace would not fit)
    };

    static constexpr std::int32_t ReadBufferBytes = 131072;
    static constexpr const char* ErrorSource = "Audrin.cWavePlayer";
    static std::string describe(int code);

    cWavReader() = default;
    ~cWavReader();
    cWavReader(const cWavReader&) = delete;
    cWavReader& operator=(const cWavReader&) = delete;

    // Format values of the last open that reached the format check; they stay
    // after CloseFile.
    std::int32_t ByteperSec() const { return m_format.avgBytesPerSec; }
    std::int32_t SamplesperSec() const { return m_format.framesPerSec; }
    std::int16_t BitsperSample() const { return std::int16_t(m_format.bitsPerSample); }
    std::int16_t Channels() const { return std::int16_t(m_format.channels); }
    std::uint16_t FormatTag() const { return m_format.formatTag; }
    std::uint16_t ExtraSize() const { return m_format.extraSize; }

    const std::string& FileName() const { return m_fileName; }
    // Opens `name`; the stored name changes only when the open succeeds.
    void setFileName(const std::string& name);

    bool isOpen() const { return m_file != nullptr; }
    void CloseFile();
    // False (no error) for an empty name; every other failure closes and throws.
    bool OpenFile(const std::string& name);
    // Opens a WAV file image held in memory (a sound converted from another
    // format) exactly as OpenFile opens a file; the reader keeps the image
    // until it is closed.
    bool OpenImage(std::string image);
    // Places the next block in the read buffer; true when more data remains after it.
    bool Read();
    void SeekAbsolute(std::int32_t frame);
    void SeekRelative(std::int32_t frames);

    std::int32_t DataStart() const { return m_dataStart; }
    std::int32_t DataSize() const { return m_dataSize; }
    std::int32_t BufferStartPosition() const { return m_position - m_dataStart; }
    std::int32_t AudioLength() const { return m_dataSize / 4; }
    std::int32_t ReadBufferSize() const { return ReadBufferBytes / 4; }
    std::int32_t LastReadBytes() const { return m_lastReadBytes; }
    std::int32_t ReadSize() const { return m_lastReadBytes / 4; }
    // Start of the read buffer, or null when no buffer is allocated.
    const std::uint8_t* ReadBufferPtr() const { return m_buffer.empty() ? nullptr : m_buffer.data(); }

private:
    struct Format {
        std::uint16_t formatTag = 0;
        std::uint16_t channels = 0;
        std::int32_t framesPerSec = 0;
        std::int32_t avgBytesPerSec = 0;
        std::uint16_t blockAlign = 0;
        std::uint16_t bitsPerSample = 0;
        std::uint16_t extraSize = 0;
    };
    struct Chunk {
        std::uint32_t id = 0;
        std::uint32_t size = 0;
        std::int64_t dataOffset = 0;
    };

    bool findRiff(Chunk& riff);
    bool findSubChunk(std::uint32_t id, std::int64_t parentEnd, Chunk& found);
    std::size_t readAt(std::int64_t offset, void* into, std::size_t count);
    void AllocateReadBuffer();
    void FreeReadBuffer();
    [[noreturn]] void RaiseReaderError(int code);
    void closeHandle();
    bool openStream();

    std::string m_fileName;
    std::FILE* m_file = nullptr;
    std::string m_image;  // the bytes m_file reads after OpenImage
    std::int64_t m_fileSize = 0;
    Format m_format;
    std::int32_t m_dataStart = 0;
    std::int32_t m_dataSize = 0;
    std::int32_t m_position = 0;  // current file position while open
    std::int32_t m_lastReadBytes = 0;
    std::vector<std::uint8_t> m_buffer;
};

}  // namespace velmora::audrin
