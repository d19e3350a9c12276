#pragma once
// The sweeps the field-loss shapes are made of, shared by the painters and by the
// live view's cache of their shapes: the radius and angle steps exactly as the
// loops count them, the runs of equal points along each ray, and the mirror.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "common/core/Numbers.h"
#include "optrel/core/FieldLoss.h"

namespace velmora::optrel::sweep {

constexpr int MinX = 2, MaxX = 1278, MinY = 2, MaxY = 798;

// A size or position as the painters take it: rounded, halves to even.
inline std::int64_t whole(double value) { return std::int64_t(roundHalfEven(value)); }

// ClampX(Int(q)) without a floor call: below 2 is 2, from 1278 on is 1278, and in
// between truncation is the floor.
inline int clampFloor(double q, int low, int high) {
    return int(std::min(std::max(q, double(low)), double(high) + 0.5));
}

// The sweep steps, each added to the previous value, exactly as the loops count
// them: radii 0, 0.01, ... and angles 0, 0.001, ... up to 44/7, with the curve
// coefficients at each angle.
struct SweepTables {
    std::vector<double> radius;
    std::vector<double> angle;
    std::vector<double> cosT, sinT;
    std::vector<double> nephroidX, nephroidY;
    std::vector<double> cardioidX, cardioidY;
    std::size_t halfTurn = 0;  // angles up to 22/7
    std::size_t fullTurn = 0;  // angles up to 44/7

    SweepTables() {
        for (double i = 0; i <= MaximumShapeSize; i += 0.01) radius.push_back(i);
        const double half = 22.0 / 7;
        const double full = 44.0 / 7;
        for (double t = 0; t <= full; t += 0.001) {
            angle.push_back(t);
            if (t <= half) ++halfTurn;
            cosT.push_back(std::cos(t));
            sinT.push_back(std::sin(t));
            nephroidX.push_back(3 * std::cos(t) - std::cos(3 * t));
            nephroidY.push_back(3 * std::sin(t) - std::sin(3 * t));
            cardioidX.push_back(std::cos(t) - std::cos(2 * t) / 2);
            cardioidY.push_back(std::sin(t) - std::sin(2 * t) / 2);
        }
        fullTurn = angle.size();
    }

    // How many radii 0, 0.01, ... lie at or below a.
    std::size_t radiusCount(int a) const {
        if (a > MaximumShapeSize) throw std::invalid_argument("shape size too large");
        if (a < 0) return 0;
        return std::size_t(std::upper_bound(radius.begin(), radius.end(), double(a)) - radius.begin());
    }
};

inline const SweepTables& tables() {
    static const SweepTables instance;
    return instance;
}

// The first radius step after n at which the clamped coordinate of a ray leaves
// `current`, or `count`. The coordinate is monotone along the ray, so a guess from
// the crossing point is corrected by stepping until the exact loop value changes.
// `stepsPerUnit` is 100 / coef, the radius steps per unit of the coordinate, worked
// out once per ray: only the guess depends on it.
template <typename Coordinate>
std::size_t nextChange(const Coordinate& at, double coef, double stepsPerUnit, double centre, std::size_t n,
                       std::size_t count, int current, int low, int high) {
    double bound;
    if (coef > 0) {
        if (current >= high) return count;
        bound = current + 1;
    } else if (coef < 0) {
        if (current <= low) return count;
        bound = current;
    } else {
        return count;
    }
    const double crossing = (bound - centre) * stepsPerUnit;
    std::size_t m;
    if (!(crossing > double(n + 1))) {
        m = n + 1;
    } else if (crossing >= double(count)) {
        m = count;
    } else {
        m = std::size_t(crossing);  // rounded up below
        if (double(m) < crossing) ++m;
    }
    while (m > n + 1 && at(m - 1) != current) --m;
    while (m < count && at(m) == current) ++m;
    return m;
}

// Every point of the sweep "for i = 0, 0.01, ... <= a, for each angle":
// x = ClampX(Int(coefX * i + cx)), y = ClampY(Int(coefY * i + cy)), visited as runs
// of equal points along each ray: visit(x, y, repetitions).
template <typename Visit>
void sweepRays(const std::vector<double>& coefX, const std::vector<double>& coefY, std::size_t angles,
               std::size_t radii, double cx, double cy, Visit&& visit) {
    const std::vector<double>& r = tables().radius;
    for (std::size_t k = 0; k < angles; ++k) {
        const double ax = coefX[k];
        const double ay = coefY[k];
        auto xAt = [&](std::size_t n) { return clampFloor(ax * r[n] + cx, MinX, MaxX); };
        auto yAt = [&](std::size_t n) { return clampFloor(ay * r[n] + cy, MinY, MaxY); };
        if (radii == 0) continue;
        // Where each coordinate next changes; at the end of a run only the one
        // that changed there needs looking for again.
        std::size_t n = 0;
        int x = xAt(0);
        int y = yAt(0);
        const double xSteps = ax != 0 ? 100 / ax : 0;
        const double ySteps = ay != 0 ? 100 / ay : 0;
        std::size_t xEnd = nextChange(xAt, ax, xSteps, cx, 0, radii, x, MinX, MaxX);
        std::size_t yEnd = nextChange(yAt, ay, ySteps, cy, 0, radii, y, MinY, MaxY);
        while (n < radii) {
            const std::size_t end = std::min(xEnd, yEnd);
            visit(x, y, end - n);
            n = end;
            if (n >= radii) break;
            if (n == xEnd) {
                x = xAt(n);
                xEnd = nextChange(xAt, ax, xSteps, cx, n, radii, x, MinX, MaxX);
            }
            if (n == yEnd) {
                y = yAt(n);
                yEnd = nextChange(yAt, ay, ySteps, cy, n, radii, y, MinY, MaxY);
            }
        }
    }
}

// Mirror with the sine and cosine of its angle worked out by the caller, once per
// shape rather than once per point.
inline PixelPoint mirrorBy(int x, int y, int cx, int cy, double s, double c) {
    const double d = (double(x) - cx) * s - (double(y) - cy) * c;
    return {int(std::floor(ClampX(x - 2 * d * s))), int(std::floor(ClampY(y + 2 * d * c)))};
}

// Whole values 0, 1, ... <= limit.
inline int wholeSteps(double limit) { return limit < 0 ? 0 : int(std::floor(limit)) + 1; }

// Paint for a point already clamped into columns 2 ... 1278 and rows 2 ... 798,
// which lies inside any buffer of a whole screen picture; smaller buffers go
// through Paint and its check.
class ClampedPainter {
public:
    ClampedPainter(PixelBytes& pixels, std::uint8_t colour)
        : m_pixels(pixels), m_colour(colour), m_wholeScreen(std::int64_t(pixels.size()) >= ScreenImageSize) {}
    void operator()(int x, int y) const {
        if (!m_wholeScreen) return Paint(m_pixels, x, y, m_colour);
        std::uint8_t* p = m_pixels.data() + PixelOffset(x, y);
        p[0] = p[1] = p[2] = m_colour;
    }

private:
    PixelBytes& m_pixels;
    std::uint8_t m_colour;
    bool m_wholeScreen;
};

}  // namespace velmora::optrel::sweep
