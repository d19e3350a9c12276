#include "movra/core/TargetNavigation.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/core/Numbers.h"

namespace velmora::movra {

std::span<const LayoutTarget> readTargets(const LayoutState& layout) {
    const auto count = std::min<std::size_t>(std::max<int>(0, layout.TargetCount), layout.TargetList.size());
    return std::span<const LayoutTarget>(layout.TargetList).first(count);
}

std::optional<int> targetInDirection(std::span<const LayoutTarget> targets, int from, TargetDirection direction) {
    if (from < 0 || from >= static_cast<int>(targets.size())) return std::nullopt;
    auto centre = [](const LayoutTarget& t) { return std::pair{t.left + t.width / 2, t.top + t.height / 2}; };
    const auto [fx, fy] = centre(targets[std::size_t(from)]);
    std::optional<int> best;
    double bestScore = std::numeric_limits<double>::infinity();
    for (int i = 0; i < static_cast<int>(targets.size()); ++i) {
        if (i == from) continue;
        const auto [x, y] = centre(targets[std::size_t(i)]);
        double along = 0, across = 0;
        switch (direction) {
            case TargetDirection::Left: along = fx - x, across = y - fy; break;
            case TargetDirection::Right: along = x - fx, across = y - fy; break;
            case TargetDirection::Up: along = fy - y, across = x - fx; break;
            case TargetDirection::Down: along = y - fy, across = x - fx; break;
        }
        if (along <= 0) continue;
        const double score = along + 2 * std::abs(across);
        if (score < bestScore) {
            bestScore = score;
            best = i;
        }
    }
    return best;
}

TargetPoint targetCentrePixel(const LayoutTarget& target) {
    return {roundHalfEven(target.left + target.width / 2), roundHalfEven(target.top + target.height / 2)};
}

}  // namespace velmora::movra
