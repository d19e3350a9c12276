#include "audrin/core/SoundImport.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include <sndfile.h>

#include "audrin/core/modWAV.h"
#include "common/core/Numbers.h"

namespace velmora::audrin {

namespace {

// The converted sound must fit a WAV whose sizes are signed 32-bit, as the
// reader and the writer count them.
constexpr std::int64_t MaxFrames = (std::int64_t(std::numeric_limits<std::int32_t>::max()) - 44) / 4;
constexpr sf_count_t ChunkFrames = 8192;

struct SndFileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};
using SndFilePtr = std::unique_ptr<SNDFILE, SndFileCloser>;

// Opens `path` for reading; null with `why` set when libsndfile cannot.
SndFilePtr openSndFile(const std::string& path, SF_INFO& info, std::string& why) {
    info = SF_INFO{};
    SndFilePtr file(sf_open(path.c_str(), SFM_READ, &info));
    if (!file) {
        why = sf_strerror(nullptr);
        return nullptr;
    }
    if (info.channels < 1 || info.samplerate < 1) {
        why = "the sound has no channels or no frame rate";
        return nullptr;
    }
    return file;
}

void putU32(std::string& out, std::size_t at, std::uint32_t value) {
    for (int k = 0; k < 4; ++k) out[at + std::size_t(k)] = char(std::uint8_t(value >> (8 * k)));
}

}  // namespace

std::int16_t sixteenBitSample(double normalised) {
    const double scaled = normalised * 32768.0;
    if (!(scaled >= -32768.0)) return std::isnan(scaled) ? 0 : -32768;
    if (scaled >= 32767.0) return 32767;
    return std::int16_t(roundHalfEven(scaled));
}

ImportedSound importSound(const std::string& path) {
    SF_INFO info;
    std::string why;
    SndFilePtr file = openSndFile(path, info, why);
    if (!file) throw SoundImportError(why);

    ImportedSound sound;
    sound.framesPerSecond = info.samplerate;
    if (info.frames > 0 && info.frames <= MaxFrames) sound.interleaved.reserve(std::size_t(info.frames) * 2);
    const int channels = info.channels;
    std::vector<double> chunk(std::size_t(ChunkFrames) * std::size_t(channels));
    // The frame count in the header can be an estimate (MP3): read to the end.
    while (true) {
        const sf_count_t got = sf_readf_double(file.get(), chunk.data(), ChunkFrames);
        if (got <= 0) break;
        if (sound.frames() + got > MaxFrames)
            throw SoundImportError("the sound is longer than " + std::to_string(MaxFrames) +
                                   " frames, too long to simulate");
        for (sf_count_t f = 0; f < got; ++f) {
            const double* frame = chunk.data() + f * channels;
            sound.interleaved.push_back(sixteenBitSample(frame[0]));
            sound.interleaved.push_back(sixteenBitSample(frame[channels > 1 ? 1 : 0]));
        }
    }
    if (sf_error(file.get()) != SF_ERR_NO_ERROR) throw SoundImportError(sf_strerror(file.get()));
    return sound;
}

bool canImportSound(const std::string& path, std::string& why) {
    SF_INFO info;
    return openSndFile(path, info, why) != nullptr;
}

std::string wavImageOf(const ImportedSound& sound) {
    const ByteArray header = BuildWavHeader(sound.framesPerSecond, 16);
    std::string image(header.begin(), header.end());
    const std::uint32_t dataSize = std::uint32_t(sound.interleaved.size() * 2);
    putU32(image, 4, dataSize + 36);
    putU32(image, 40, dataSize);
    image.resize(44 + std::size_t(dataSize));
    char* out = image.data() + 44;
    for (std::int16_t sample : sound.interleaved) {
        const auto bits = std::uint16_t(sample);
        *out++ = char(bits & 0xFF);
        *out++ = char(bits >> 8);
    }
    return image;
}

}  // namespace velmora::audrin
