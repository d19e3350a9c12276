#pragma once
// "Match input level": the simulated sound scaled so that its RMS over the
// input's frames equals the input's, so a listener compares like with like.
// One factor for both channels, so a difference between the ears stays.

#include <cstdint>
#include <optional>

#include "audrin/core/SoundWorkspace.h"

namespace velmora::audrin {

// RMS of both channels over the loaded frames (workspace indices 1..frames).
double soundLevel(const SoundWorkspace& ws, std::int32_t frames);

// Scales every sample of the workspace by `factor`, rounding halves to even
// and keeping values within 32 bits (the writer then saturates to 16).
void scaleSound(SoundWorkspace& ws, double factor);

// Taken after the load, applied before the write: remembers the input's level
// and frames, and later brings the simulated sound to that level. Disabled, it
// changes nothing; a silent result stays silent.
class LevelMatcher {
public:
    LevelMatcher(const SoundWorkspace& loaded, bool enabled);
    void apply(SoundWorkspace& simulated) const;

private:
    std::optional<double> m_inputLevel;
    std::int32_t m_frames = 0;
};

}  // namespace velmora::audrin
