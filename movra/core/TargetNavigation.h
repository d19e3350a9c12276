#pragma once
// Moving between the layout's targets from the keyboard: the arrow keys go to
// the nearest target in their direction, and Enter runs to a target's centre
// as a double-click there does.

#include <optional>
#include <span>

#include "movra/core/Layouts.h"

namespace velmora::movra {

enum class TargetDirection { Left, Right, Up, Down };

// The targets the last reading filled (rows 0 to TargetCount - 1), as a view
// into the layout's list.
std::span<const LayoutTarget> readTargets(const LayoutState& layout);

// The target an arrow key moves to from target `from`: among the targets whose
// centre lies beyond `from`'s centre in `direction`, the one nearest by distance
// along the direction plus twice the distance across it (so a target straight
// ahead wins over a nearer one far to the side); the lower index on a tie.
// Nothing when no target lies that way.
std::optional<int> targetInDirection(std::span<const LayoutTarget> targets, int from, TargetDirection direction);

// The pixel a double-click on the target's centre hits: its centre, rounded to
// the nearest whole pixel (halves to even), as the pointer positions are.
struct TargetPoint {
    double x = 0;
    double y = 0;
};
TargetPoint targetCentrePixel(const LayoutTarget& target);

}  // namespace velmora::movra
