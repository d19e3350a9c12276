#pragma once
// Sounds for the engine tests: deterministic stereo frames, WAV files in a
// temporary folder, and the frames of a written WAV read back.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "common/testsupport/Fixtures.h"
#include "common/testsupport/TempDir.h"

namespace velmora::audrin::test {

using Frames = std::vector<std::pair<std::int16_t, std::int16_t>>;

// `count` frames of a mix of two tones plus a little noise (fixed seed), loud
// enough to exercise every band.
Frames toneFrames(std::size_t count, std::uint32_t seed = 1);

// A written WAV: its header fields and its frames.
struct WavFile {
    std::string bytes;
    std::uint32_t riffSize = 0, dataSize = 0, rate = 0;
    Frames frames;
};
WavFile readWav(const std::string& path);

// Sound files of other kinds, written with libsndfile: `format` is a
// libsndfile major format with its subtype; samples are interleaved by
// `channels`, as 16-bit values, as 32-bit left-justified integers (a 24-bit
// value v is v << 8) or as floats.
std::string writeSound(const std::string& path, int format, int channels, int rate,
                       const std::vector<std::int16_t>& samples);
std::string writeSoundInt(const std::string& path, int format, int channels, int rate,
                          const std::vector<std::int32_t>& samples);
std::string writeSoundFloat(const std::string& path, int format, int channels, int rate,
                            const std::vector<float>& samples);

// RMS of both channels over frames first..last-1.
double rms(const Frames& frames, std::size_t first, std::size_t last);

}  // namespace velmora::audrin::test
