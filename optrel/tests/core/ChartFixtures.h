#pragma once
// Field charts for the tests (the 24-2 layout with a loss given by a function),
// and settings made by a change to the defaults.

#include <cstdlib>
#include <functional>
#include <string>

#include "optrel/core/FieldChartEffect.h"
#include "optrel/core/VisualSettings.h"

namespace velmora::test {

using optrel::FieldChart;
using optrel::FieldChartSettings;

// The default settings with `change` made to them.
inline optrel::VisualSettings with(const std::function<void(optrel::VisualSettings&)>& change) {
    optrel::VisualSettings s;
    change(s);
    return s;
}

// The 24-2 layout of a right eye: 54 points 6 degrees apart, 3 degrees off the
// meridians, with the nasal step points at x = -27.
inline std::string chart242(const std::function<double(double, double)>& loss) {
    std::string text = "x_deg,y_deg,loss_db\n";
    for (int y : {21, 15, 9, 3, -3, -9, -15, -21})
        for (int x = -27; x <= 27; x += 6) {
            const int reach = std::abs(y) == 21 ? 9 : std::abs(y) == 15 ? 15 : 21;
            const bool nasalStep = x == -27 && std::abs(y) == 3;
            if (std::abs(x) > reach && !nasalStep) continue;
            text += std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(loss(x, y)) + "\n";
        }
    return text;
}

// Glaucoma-like: a superior arcuate defect and an island's edge beyond 20 degrees.
inline FieldChartSettings arcuateCharts() {
    FieldChartSettings s;
    s.shown = true;
    s.left = FieldChart::parse(chart242([](double x, double y) {
        const double e = std::hypot(x, y);
        return (y > 0 && e > 8 && e < 20 ? 26 : 0) + (e > 20 ? 12 : 0);
    }));
    s.right = FieldChart::parse(chart242([](double x, double) { return x > 10 ? 31 : 4; }));
    return s;
}

}  // namespace velmora::test
