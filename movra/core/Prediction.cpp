#include "movra/core/Prediction.h"

#include <algorithm>
#include <cmath>

#include "common/core/Numbers.h"

namespace velmora::movra {

double IndexOfPerformance(std::int16_t deviceCode, double gs, double romw) {
    switch (deviceCode) {
    case kTouchDevice:
        return finite(1.58 * log10Checked(gs) - 0.8);
    case kStylusDevice:
        return finite(0.04 * gs + 0.41);
    case kMouseDevice:
        return finite(0.01 * romw + 0.41);
    case kTrackBallDevice:
        return finite(0.57 * log10Checked(gs) + 0.01 * romw - 0.3);
    default:
        return 0;
    }
}

std::int16_t PredictMovementTime(std::int16_t deviceCode, double distance, double size, double gs, double romw) {
    if (distance == 0 || size == 0) return 0;
    double id = naturalLog(finite(divide(distance, size) + 1));
    double time = finite(divide(id, IndexOfPerformance(deviceCode, gs, romw)) * 1000);
    return toInt16(intFloor(time));
}

double FieldValue(const SimulationState& simulation, std::int32_t x, std::int32_t y) {
    auto distanceTo = [&](const PixelPoint& p) {
        double dx = static_cast<double>(x) - p.x;
        double dy = static_cast<double>(y) - p.y;
        return std::sqrt(dx * dx + dy * dy);
    };
    double d = std::min(distanceTo(simulation.Source), distanceTo(simulation.Destination));
    double r = 0.2 * simulation.PathDistance;
    if (d > r) return 0;
    double q = divide(d, r);
    double q2 = q * q;
    double q4 = q2 * q2;
    return 1 - (4.0 / 9.0) * q4 * q2 + (17.0 / 9.0) * q4 - (22.0 / 9.0) * q2;
}

}  // namespace velmora::movra
