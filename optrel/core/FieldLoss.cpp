#include "optrel/core/FieldLoss.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "common/core/Numbers.h"
#include "common/core/ProgramFolder.h"
#include "common/core/SkipStep.h"
#include "optrel/core/FieldSweep.h"

namespace velmora::optrel {

namespace {

using namespace sweep;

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

void forEachPeripheralPatch(int k, int cx, int cy, double inner, double outer, UniformSource& random,
                            const std::function<void(bool nephroid, int px, int py, double phi)>& patch) {
    const double rho = inner + (outer - inner) * 0.5;
    double phi = random.next();
    for (int n = 0; n < k; ++n) {
        const double px = roundHalfEven(ClampX(std::cos(phi) * rho + cx));
        const double py = roundHalfEven(ClampY(std::sin(phi) * rho + cy));
        patch(random.next() <= 0.5, int(px), int(py), phi);
        if (phi > 12) phi = 0.5 + double(whole(phi) % 12);
        phi = phi + 1.57;
    }
}

void drawPeripheralLoss(PixelBytes& pixels, int a, int k, int cx, int cy, double inner, double outer,
                        UniformSource& random) {
    forEachPeripheralPatch(k, cx, cy, inner, outer, random, [&](bool nephroid, int px, int py, double phi) {
        if (nephroid)
            skipIfFails([&] { PaintNephroidPatch(pixels, int(whole(a / 2.0)), px, py, (k - 1) * 1.4, 0); });
        else
            skipIfFails([&] { PaintCardioidPatch(pixels, a, px, py, phi + 1.57, 0); });
    });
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
