#include "audrin/core/LevelMatch.h"

#include <algorithm>
#include <cmath>

#include "common/core/Numbers.h"

namespace velmora::audrin {

double soundLevel(const SoundWorkspace& ws, std::int32_t frames) {
    if (frames < 1) return 0;
    double sum = 0;
    for (std::int64_t i = 1; i <= frames; ++i) {
        const double l = ws.left(i), r = ws.right(i);
        sum += l * l + r * r;
    }
    return std::sqrt(sum / (2.0 * frames));
}

void scaleSound(SoundWorkspace& ws, double factor) {
    for (auto* channel : {&ws.LeftSamples, &ws.RightSamples}) {
        for (std::int32_t& sample : *channel) {
            const double scaled = std::clamp(roundHalfEven(factor * sample), -2147483648.0, 2147483647.0);
            sample = std::int32_t(scaled);
        }
    }
}

LevelMatcher::LevelMatcher(const SoundWorkspace& loaded, bool enabled) : m_frames(loaded.FrameCount) {
    if (enabled) m_inputLevel = soundLevel(loaded, m_frames);
}

void LevelMatcher::apply(SoundWorkspace& simulated) const {
    if (!m_inputLevel) return;
    const double level = soundLevel(simulated, m_frames);
    if (level > 0) scaleSound(simulated, *m_inputLevel / level);
}

}  // namespace velmora::audrin
