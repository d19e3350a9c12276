#include "movra/core/RunState.h"

#include <cmath>

#include "common/core/Numbers.h"
#include "common/core/SkipStep.h"
#include "movra/core/Layouts.h"

namespace velmora::movra {

void resetRecordedPath(AdaptationState& adaptation) {
    adaptation.RecordedPath.clear();
    adaptation.ReadPos = 0;
    adaptation.First = PathPoint{};
}

void resetEffectivePointer(EffectivePointer& pointer) {
    pointer.x = -1;
    pointer.y = -1;
}

void initialize(SimulationState& simulation) {
    if (simulation.TargetWidth == 0) simulation.TargetWidth = kDefaultTargetSize;
    if (simulation.TargetHeight == 0) simulation.TargetHeight = static_cast<std::int16_t>(kDefaultTargetSize);
}

bool CursorInTarget(const EffectivePointer& pointer, const LayoutState& layout, std::int16_t targetIndex) {
    if (targetIndex < 0 || targetIndex >= layout.TargetCount) return false;
    auto row = static_cast<std::size_t>(targetIndex);
    if (row >= layout.TargetList.size()) return false;
    const LayoutTarget& target = layout.TargetList[row];
    return target.left < pointer.x && pointer.x < target.left + target.width && target.top < pointer.y &&
           pointer.y < target.top + target.height;
}

bool fieldCellOf(double x, double y, int& column, int& row) {
    double c = roundHalfEven(x / kFieldCellSize);
    double r = roundHalfEven(y / kFieldCellSize);
    // NaN fails both comparisons and so has no cell either.
    if (!(c >= 0 && c < kFieldCells && r >= 0 && r < kFieldCells)) return false;
    column = static_cast<int>(c);
    row = static_cast<int>(r);
    return true;
}

void setFieldCell(SimulationState& simulation, double x, double y, double value) {
    int column = 0;
    int row = 0;
    if (fieldCellOf(x, y, column, row)) simulation.FieldGrid[column][row] = value;
}

void chooseTarget(PointerState& state, const LayoutState& layout, double x, double y) {
    SimulationState& sim = state.simulation;
    double best = layout.ScreenWidth;
    int chosen = -1;
    for (int k = 0; k < layout.TargetCount && k < static_cast<int>(layout.TargetList.size()); ++k) {
        const LayoutTarget& target = layout.TargetList[static_cast<std::size_t>(k)];
        double cx = target.left + target.width / 2;
        double cy = target.top + target.height / 2;
        double d = std::sqrt((cx - x) * (cx - x) + (cy - y) * (cy - y));
        // The best distance is kept rounded, so a later target wins only when it
        // is closer than that rounded value.
        if (d < best) {
            best = roundHalfEven(d);
            chosen = k;
        }
    }
    sim.TargetIndex = static_cast<std::int16_t>(chosen);
    skipIfFails([&] { state.runPoints.point[1] = PixelPoint{toInt32(x), toInt32(y)}; });
    skipIfFails([&] {
        const PixelPoint& a = state.runPoints.point[0];
        const PixelPoint& b = state.runPoints.point[1];
        double dx = static_cast<double>(b.x) - a.x;
        double dy = static_cast<double>(b.y) - a.y;
        sim.PathDistance = toInt32(std::sqrt(dx * dx + dy * dy));
    });
    if (chosen >= 0) {
        const LayoutTarget& target = layout.TargetList[static_cast<std::size_t>(chosen)];
        skipIfFails([&] { sim.TargetHeight = toInt16(target.height); });
        sim.TargetWidth = target.width;
    }
}

}  // namespace velmora::movra
