#pragma once
// What the severity bars of the Describe User form set: the "SensoriNeural"
// bar's audiogram levels and the "Conductive" bar's loudness, in one place for
// the form and the command line.

#include <array>
#include <cstdint>

#include "audrin/core/HearingSettings.h"

namespace velmora::audrin {

// Levels for 500, 1000, 2000, 4000 and 8000 Hz at severity s (1..10): 11 - s
// for the first two, (11 - s) / 1.5 for the next two and (11 - s) / 2 for
// 8000 Hz, rounded halves to even. At severity 10 the 8000-Hz level is 0,
// below the sliders' range; a slider shows it as 1.
std::array<std::int32_t, 5> sensorineuralLevels(std::int32_t severity);

// The loudness at severity s: 11 - s.
std::int32_t conductiveLoudness(std::int32_t severity);

// What moving the severity bar of `path` to `severity` does to the form's
// settings: the sensorineural bar sets the audiogram (as the sliders show it,
// within 1..10) and checks smearing, the conductive bar sets the loudness; the
// severity is the smearing factor either way.
void applySeverity(HearingSettings& settings, HearingPath path, std::int32_t severity);

}  // namespace velmora::audrin
