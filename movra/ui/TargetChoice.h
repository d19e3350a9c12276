#pragma once
// The simulation window's choice of the layout target nearest to a pointer
// release.

#include <cstdint>

#include "movra/core/Layouts.h"

namespace velmora::movra {

struct TargetChoice {
    std::int16_t index = -1;  // row of the target list, -1 when none was chosen
    double width = 0;         // the chosen target's width, unrounded
    std::int16_t height = 0;  // its height rounded to 16 bits
};

// Walks the targets in order and keeps the one whose centre lies nearest to
// (x, y), starting from the screen width as the best distance. The best distance
// is kept rounded, so a later target wins only when its distance is below that
// rounded value (10.4 then 10.2 keeps the first). With no target closer than the
// screen width nothing is chosen: index -1 and a size of 0, which the runs take
// as their default target size.
TargetChoice chooseTarget(const LayoutState& layout, double x, double y);

}  // namespace velmora::movra
