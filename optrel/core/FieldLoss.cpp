#include "optrel/core/FieldLoss.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "common/core/Numbers.h"
#include "common/core/ProgramFolder.h"
#include "common/core/SkipStep.h"

namespace velmora::optrel {

namespace {

constexpr int MinX = 2, MaxX = 1278, MinY = 2, MaxY = 798;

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

const SweepTables& tables() {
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

// The set of pixels a sweep covers before mirroring, each once.
class PixelSet {
public:
    PixelSet() : m_marked(std::size_t(ScreenWidth) * ScreenHeight, 0) {}
    void add(int x, int y) {
        const std::size_t index = std::size_t(y) * ScreenWidth + std::size_t(x);
        if (!m_marked[index]) {
            m_marked[index] = 1;
            m_points.push_back(PixelPoint{x, y});
        }
    }
    const std::vector<PixelPoint>& points() const { return m_points; }

private:
    std::vector<std::uint8_t> m_marked;
    std::vector<PixelPoint> m_points;
};

// Mirror with the sine and cosine of its angle worked out by the caller, once per
// shape rather than once per point.
PixelPoint mirrorBy(int x, int y, int cx, int cy, double s, double c) {
    const double d = (double(x) - cx) * s - (double(y) - cy) * c;
    return {int(std::floor(ClampX(x - 2 * d * s))), int(std::floor(ClampY(y + 2 * d * c)))};
}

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

void paintMirrored(PixelBytes& pixels, const PixelSet& set, int cx, int cy, double theta, std::uint8_t colour) {
    const double s = std::sin(theta);
    const double c = std::cos(theta);
    const ClampedPainter paint(pixels, colour);
    for (const PixelPoint& p : set.points()) {
        const PixelPoint m = mirrorBy(p.x, p.y, cx, cy, s, c);
        paint(m.x, m.y);
    }
}

void paintPatch(PixelBytes& pixels, const std::vector<double>& coefX, const std::vector<double>& coefY,
                std::size_t angles, int a, int cx, int cy, double theta, std::uint8_t colour) {
    PixelSet set;
    sweepRays(coefX, coefY, angles, tables().radiusCount(a), cx, cy,
              [&](int x, int y, std::size_t) { set.add(x, y); });
    paintMirrored(pixels, set, cx, cy, theta, colour);
}

// Whole values 0, 1, ... <= limit.
int wholeSteps(double limit) { return limit < 0 ? 0 : int(std::floor(limit)) + 1; }

std::int64_t whole(double value) { return std::int64_t(roundHalfEven(value)); }

}  // namespace

double ClampX(double v) { return std::max(std::min(v, 1278.0), 2.0); }
double ClampY(double v) { return std::max(std::min(v, 798.0), 2.0); }

PixelPoint Mirror(int x, int y, int cx, int cy, double theta) {
    return mirrorBy(x, y, cx, cy, std::sin(theta), std::cos(theta));
}

void Paint(PixelBytes& pixels, int x, int y, std::uint8_t colour) {
    const std::int64_t offset = PixelOffset(x, y);
    pixelByte(pixels, offset) = colour;
    pixelByte(pixels, offset + 1) = colour;
    pixelByte(pixels, offset + 2) = colour;
}

void PaintScotoma(PixelBytes& pixels, int a, int cx, int cy, double theta, std::uint8_t colour,
                  UniformSource& random) {
    if (a > MaximumShapeSize) throw std::invalid_argument("shape size too large");
    const SweepTables& t = tables();
    const double A = a * 0.2 * double(random.next()) + a * 0.8;
    const double B = a * 0.5 + a * 0.5 * double(random.next());

    PixelSet set;
    // Two crossed ellipses: x depends only on the one semi-axis step, y only on the
    // other, so each angle covers the product of their distinct values. Nearby
    // angles mostly give the same values, whose product is then already in the set.
    std::vector<int> xs, ys, lastXs, lastYs;
    auto ellipse = [&](double across, double upright) {
        const int nx = wholeSteps(across);
        const int ny = wholeSteps(upright);
        lastXs.clear();
        lastYs.clear();
        for (std::size_t k = 0; k < t.fullTurn; ++k) {
            xs.clear();
            ys.clear();
            for (int j = 0; j < nx; ++j) {
                const int x = clampFloor(t.cosT[k] * j + cx, MinX, MaxX);
                if (xs.empty() || xs.back() != x) xs.push_back(x);
            }
            for (int j = 0; j < ny; ++j) {
                const int y = clampFloor(t.sinT[k] * j + cy, MinY, MaxY);
                if (ys.empty() || ys.back() != y) ys.push_back(y);
            }
            if (k > 0 && xs == lastXs && ys == lastYs) continue;
            for (int x : xs)
                for (int y : ys) set.add(x, y);
            lastXs.swap(xs);
            lastYs.swap(ys);
        }
    };
    ellipse(A, B);
    ellipse(B, A);
    const int discSteps = wholeSteps((A + B) / 2);
    for (std::size_t k = 0; k < t.fullTurn; ++k) {
        for (int j = 0; j < discSteps; ++j) {
            set.add(clampFloor(t.cosT[k] * j + cx, MinX, MaxX), clampFloor(t.sinT[k] * j + cy, MinY, MaxY));
        }
    }
    paintMirrored(pixels, set, cx, cy, theta, colour);

    // Speckles, painted where they fall.
    const double rho = (A + B) / 2.5;
    const int speckleSteps = wholeSteps(a / 4.0);
    const ClampedPainter paint(pixels, colour);
    for (int round = 0; round < 4; ++round) {
        for (int j = 0; j < speckleSteps; ++j) {
            const double sx = cx + std::cos(6.28 * double(random.next())) * rho;
            const double sy = cy + std::sin(6.28 * double(random.next())) * rho;
            for (std::size_t k = 0; k < t.fullTurn; ++k) {
                const int x = clampFloor(t.cosT[k] * (double(random.next()) * j) + sx, MinX, MaxX);
                const int y = clampFloor(t.sinT[k] * (double(random.next()) * j) + sy, MinY, MaxY);
                paint(x, y);
            }
        }
    }
}

void PaintNephroidPatch(PixelBytes& pixels, int a, int cx, int cy, double theta, std::uint8_t colour) {
    const SweepTables& t = tables();
    paintPatch(pixels, t.nephroidX, t.nephroidY, t.halfTurn, a, cx, cy, theta, colour);
}

void PaintCardioidPatch(PixelBytes& pixels, int a, int cx, int cy, double theta, std::uint8_t colour) {
    const SweepTables& t = tables();
    paintPatch(pixels, t.cardioidX, t.cardioidY, t.fullTurn, a, cx, cy, theta, colour);
}

void FillMeanDisc(PixelBytes& pixels, int a, int cx, int cy, double theta) {
    const SweepTables& t = tables();
    const std::size_t radii = t.radiusCount(a);
    // Repetitions per covered pixel before mirroring; the mirror depends only on
    // that pixel, so the sums over all points follow from the counts.
    std::vector<std::uint32_t> counts(std::size_t(ScreenWidth) * ScreenHeight, 0);
    std::vector<PixelPoint> covered;
    sweepRays(t.cosT, t.sinT, t.fullTurn, radii, cx, cy, [&](int x, int y, std::size_t repeats) {
        std::uint32_t& c = counts[std::size_t(y) * ScreenWidth + std::size_t(x)];
        if (c == 0) covered.push_back({x, y});
        c += std::uint32_t(repeats);
    });

    const std::uint64_t n = std::uint64_t(radii) * t.fullTurn;
    if (n == 0) throw NumberError("division by zero");
    std::uint64_t sums[3] = {0, 0, 0};
    std::vector<std::int64_t> targets;
    targets.reserve(covered.size());
    const double s = std::sin(theta);
    const double c = std::cos(theta);
    for (const PixelPoint& p : covered) {
        const PixelPoint m = mirrorBy(p.x, p.y, cx, cy, s, c);
        const std::int64_t offset = PixelOffset(m.x, m.y);
        const std::uint64_t repeats = counts[std::size_t(p.y) * ScreenWidth + std::size_t(p.x)];
        for (int ch = 0; ch < 3; ++ch) sums[ch] += repeats * pixelByte(pixels, offset + ch);
        targets.push_back(offset);
    }
    const std::uint8_t mean[3] = {std::uint8_t(sums[0] / n), std::uint8_t(sums[1] / n), std::uint8_t(sums[2] / n)};
    for (std::int64_t offset : targets)
        for (int ch = 0; ch < 3; ++ch) pixelByte(pixels, offset + ch) = mean[ch];
}

void drawScotomas(PixelBytes& pixels, int s0, int k, int cx, int cy, double radius, UniformSource& random) {
    for (int blot = 0; blot < k; ++blot) {
        const double size = s0 + 4 * double(random.next());
        const double px = ClampX(cx - radius + 2 * radius * double(random.next()));
        const double py = ClampY(cy - radius + 2 * radius * double(random.next()));
        const double theta = 6.28 * double(random.next());
        skipIfFails([&] { PaintScotoma(pixels, int(whole(size)), int(whole(px)), int(whole(py)), theta, 0, random); });
    }
}

void drawPeripheralLoss(PixelBytes& pixels, int a, int k, int cx, int cy, double inner, double outer,
                        UniformSource& random) {
    const double rho = inner + (outer - inner) * 0.5;
    double phi = random.next();
    for (int patch = 0; patch < k; ++patch) {
        const double px = roundHalfEven(ClampX(std::cos(phi) * rho + cx));
        const double py = roundHalfEven(ClampY(std::sin(phi) * rho + cy));
        if (random.next() <= 0.5) {
            skipIfFails([&] { PaintNephroidPatch(pixels, int(whole(a / 2.0)), int(px), int(py), (k - 1) * 1.4, 0); });
        } else {
            skipIfFails([&] { PaintCardioidPatch(pixels, a, int(px), int(py), phi + 1.57, 0); });
        }
        if (phi > 12) phi = 0.5 + double(whole(phi) % 12);
        phi = phi + 1.57;
    }
}

void drawCentralLoss(PixelBytes& pixels, double f, int gazeX, int gazeY, double radius) {
    const double a = roundHalfEven(radius * f);
    if (a > MaximumShapeSize) throw std::invalid_argument("shape size too large");
    // A negative radius sweeps no point, and the mean of no point is refused below.
    FillMeanDisc(pixels, int(std::max(a, -1.0)), gazeX, gazeY, 5 * f);
}

bool DrawScotomas(ScreenImage& image, const std::string& path, int s0, int k, int cx, int cy, double radius,
                  UniformSource& random) {
    // Without the picture there is nothing to paint on; an old picture held in
    // memory is never written in its place.
    if (!skipIfFails([&] { LoadBitmapFile(image, path); })) return false;
    drawScotomas(image.pixels, s0, k, cx, cy, radius, random);
    return skipIfFails([&] { SaveBitmapFile(image, path, image.pixels); });
}

bool DrawPeripheralLoss(ScreenImage& image, const std::string& path, int a, int k, int cx, int cy, double inner,
                        double outer, UniformSource& random) {
    if (!skipIfFails([&] { LoadBitmapFile(image, path); })) return false;
    drawPeripheralLoss(image.pixels, a, k, cx, cy, inner, outer, random);
    return skipIfFails([&] { SaveBitmapFile(image, path, image.pixels); });
}

void DrawCentralLoss(ScreenImage& image, const std::string& path, double f, int gazeX, int gazeY, double radius) {
    LoadBitmapFile(image, path);
    PixelBytes pixels = image.pixels;
    drawCentralLoss(pixels, f, gazeX, gazeY, radius);
    SaveBitmapFile(image, path, pixels);
    image.pixels = std::move(pixels);
}

}  // namespace velmora::optrel
