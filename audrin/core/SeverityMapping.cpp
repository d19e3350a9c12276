#include "audrin/core/SeverityMapping.h"

#include <algorithm>

#include "common/core/Numbers.h"

namespace velmora::audrin {

std::array<std::int32_t, 5> sensorineuralLevels(std::int32_t severity) {
    const double level = 11 - severity;
    const auto third = std::int32_t(roundHalfEven(level / 1.5));
    return {std::int32_t(level), std::int32_t(level), third, third, std::int32_t(roundHalfEven(level / 2))};
}

std::int32_t conductiveLoudness(std::int32_t severity) { return 11 - severity; }

void applySeverity(HearingSettings& settings, HearingPath path, std::int32_t severity) {
    if (path == HearingPath::Sensorineural) {
        const auto levels = sensorineuralLevels(severity);
        for (std::size_t i = 0; i < levels.size(); ++i) settings.audiogram[i] = std::clamp(levels[i], 1, 10);
        settings.smearing = true;
    } else if (path == HearingPath::Conductive) {
        settings.loudness = conductiveLoudness(severity);
    }
    settings.severity = std::int16_t(severity);
}

}  // namespace velmora::audrin
