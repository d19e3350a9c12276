#pragma once
// Sounds other than 16-bit stereo WAV, read with libsndfile and converted to
// 16-bit stereo at their own frame rate: mono gives the same samples to both
// ears, more than two channels give their first two, and other sample formats
// are rounded (halves to even) and saturated to 16 bits.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace velmora::audrin {

// A sound libsndfile cannot read, or one too long to hold as 16-bit stereo.
class SoundImportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ImportedSound {
    std::int32_t framesPerSecond = 0;
    std::vector<std::int16_t> interleaved;  // left, right, left, right, ...
    std::int64_t frames() const { return std::int64_t(interleaved.size() / 2); }
};

// A sample of libsndfile's normalised scale (full scale at -1 and 1) as a
// 16-bit sample: x 32768, rounded with halves to even, saturated.
std::int16_t sixteenBitSample(double normalised);

// Reads the whole sound at `path`; throws SoundImportError with libsndfile's
// reason when it cannot.
ImportedSound importSound(const std::string& path);

// Whether libsndfile can open `path` as a sound (the header only, nothing
// decoded); `why` gets its reason when not.
bool canImportSound(const std::string& path, std::string& why);

// The 16-bit stereo PCM WAV file of a sound: the 44-byte header and its frames.
std::string wavImageOf(const ImportedSound& sound);

}  // namespace velmora::audrin
