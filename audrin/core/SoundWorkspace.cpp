#include "audrin/core/SoundWorkspace.h"

#include <algorithm>
#include <stdexcept>

#include "audrin/core/cWavReader.h"
#include "common/core/Numbers.h"

namespace velmora::audrin {

std::int32_t SoundWorkspace::left(std::int64_t i) const {
    return i >= 0 && std::uint64_t(i) < LeftSamples.size() ? LeftSamples[std::size_t(i)] : 0;
}

std::int32_t SoundWorkspace::right(std::int64_t i) const {
    return i >= 0 && std::uint64_t(i) < RightSamples.size() ? RightSamples[std::size_t(i)] : 0;
}

std::int16_t bufferSecondsFor(std::int32_t frames, std::int32_t framesPerSecond) {
    if (framesPerSecond <= 0) throw NumberError("division by zero: frames per second is 0");
    // Rounded up, so the written file always holds the whole sound.
    long long seconds = (std::max(frames, 0) + static_cast<long long>(framesPerSecond) - 1) / framesPerSecond;
    return checkedInt16(std::max(seconds, 6LL));
}

void PrepareSoundBuffers(SoundWorkspace& ws, const cWavReader& reader) {
    ws.BufferSeconds = bufferSecondsFor(reader.AudioLength(), reader.SamplesperSec());
    // bits / 8 x (channels x frames per second) x seconds; the reader only
    // accepts 16-bit stereo, so this is 4 x frames per second x seconds.
    ws.SampleCapacity = static_cast<std::int64_t>(reader.BitsperSample()) / 8 * reader.Channels() *
                        static_cast<std::int64_t>(reader.SamplesperSec()) * ws.BufferSeconds;
}

std::int32_t powerOfTwoAbove(std::int32_t n) {
    if (n < 1) throw NumberError("logarithm of a non-positive number: no power of two above " + std::to_string(n));
    if (n >= (1 << 30)) throw NumberError("overflow: power of two above " + std::to_string(n));
    std::int32_t p = 1;
    while (p <= n) p <<= 1;
    return p;
}

}  // namespace velmora::audrin
