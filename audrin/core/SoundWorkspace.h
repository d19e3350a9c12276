#pragma once
// The in-memory sound: one array of samples per channel, the frame count and the
// length in whole seconds. Frame k of a loaded file (k from 1) sits at index k;
// index 0 holds 0 and is the first frame written.

#include <cstdint>
#include <vector>

namespace velmora::audrin {

class cWavReader;

struct SoundWorkspace {
    std::vector<std::int32_t> LeftSamples;
    std::vector<std::int32_t> RightSamples;
    std::int32_t FrameCount = 0;
    std::int16_t BufferSeconds = 6;
    // Nominal bound of the sample arrays: 4 x frames per second x BufferSeconds.
    // The arrays themselves hold only what the simulations can reach (the loaded
    // frames, a power of two above them and a block's reach past the end); every
    // index beyond them reads as 0.
    std::int64_t SampleCapacity = 0;

    // Sample at index i, or 0 beyond the arrays.
    std::int32_t left(std::int64_t i) const;
    std::int32_t right(std::int64_t i) const;
};

// Whole seconds of the sound open in `reader`: its length rounded up (a part of
// a second counts as a whole one), at least 6.
std::int16_t bufferSecondsFor(std::int32_t frames, std::int32_t framesPerSecond);

// Sets BufferSeconds and SampleCapacity from the sound open in `reader`.
void PrepareSoundBuffers(SoundWorkspace& ws, const cWavReader& reader);

// Smallest power of two above n (2n when n is a power of two); n >= 1.
std::int32_t powerOfTwoAbove(std::int32_t n);

}  // namespace velmora::audrin
