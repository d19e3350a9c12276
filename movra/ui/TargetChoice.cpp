#include "movra/ui/TargetChoice.h"

#include <algorithm>
#include <cmath>

#include "common/core/Numbers.h"

namespace velmora::movra {

TargetChoice chooseTarget(const LayoutState& layout, double x, double y) {
    double best = layout.ScreenWidth;
    int chosen = -1;
    const int rows = std::min<int>(layout.TargetCount, static_cast<int>(layout.TargetList.size()));
    for (int k = 0; k < rows; ++k) {
        const LayoutTarget& t = layout.TargetList[k];
        const double cx = t.left + t.width / 2;
        const double cy = t.top + t.height / 2;
        const double d = std::sqrt((cx - x) * (cx - x) + (cy - y) * (cy - y));
        if (d < best) {
            best = roundHalfEven(d);
            chosen = k;
        }
    }
    TargetChoice choice;
    if (chosen < 0) return choice;
    const LayoutTarget& t = layout.TargetList[chosen];
    choice.index = static_cast<std::int16_t>(chosen);
    choice.width = t.width;
    choice.height = toInt16(t.height);
    return choice;
}

}  // namespace velmora::movra
