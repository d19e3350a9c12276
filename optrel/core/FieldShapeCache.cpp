#include "optrel/core/FieldShapeCache.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>

#include "common/core/Numbers.h"
#include "common/core/SkipStep.h"
#include "optrel/core/FieldLoss.h"
#include "optrel/core/FieldSweep.h"

namespace velmora::optrel {

using namespace sweep;

namespace {

// How close to a whole number a point's offset must come before rounding with a
// centre of up to 2,048 (at most 2^-42 off) could carry it across: well beyond that.
constexpr double Near = 1.0 / double(1ull << 38);

// A floor that the centre's rounding can raise: just below a whole number.
bool justBelowWhole(double w) {
    const double c = std::ceil(w);
    return c != w && c - w <= Near;
}
// A sum rounded twice can move either way.
bool nearWhole(double v) { return std::abs(v - std::nearbyint(v)) <= Near; }

enum Kind { Nephroid = 0, Cardioid = 1, Disc = 2 };

struct Offset {
    int x = 0, y = 0;
    friend bool operator==(const Offset&, const Offset&) = default;
    friend bool operator<(const Offset& a, const Offset& b) { return a.y < b.y || (a.y == b.y && a.x < b.x); }
};

struct Bounds {
    int minX = INT_MAX, maxX = INT_MIN, minY = INT_MAX, maxY = INT_MIN;
    void add(int x, int y) {
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
    // No point around this centre is clamped, so every offset holds.
    bool fitsAt(int cx, int cy) const {
        if (minX > maxX) return true;
        return cx + minX >= MinX && cx + maxX <= MaxX && cy + minY >= MinY && cy + maxY <= MaxY;
    }
};

void sortUnique(std::vector<Offset>& offsets) {
    std::sort(offsets.begin(), offsets.end());
    offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
}

// The first or last stretch of a run [n, end) whose samples are risky (the
// predicate holds on a contiguous end of a monotone run), added to `out`.
template <typename Risky>
void riskyStretch(std::size_t n, std::size_t end, const Risky& risky, std::vector<std::size_t>& out) {
    const bool first = risky(n), last = risky(end - 1);
    if (!first && !last) return;
    if (first && last) {
        for (std::size_t m = n; m < end; ++m) out.push_back(m);
        return;
    }
    std::size_t lo = n, hi = end - 1;  // the border lies between lo and hi
    while (hi - lo > 1) {
        const std::size_t mid = lo + (hi - lo) / 2;
        (risky(mid) == last ? hi : lo) = mid;
    }
    if (last)
        for (std::size_t m = hi; m < end; ++m) out.push_back(m);
    else
        for (std::size_t m = n; m <= lo; ++m) out.push_back(m);
}

}  // namespace

struct FieldShapeCache::Sweep {
    std::vector<Offset> offsets;  // covered before the mirror, without the risky samples
    std::vector<std::uint32_t> counts;
    std::vector<std::pair<double, double>> risky;  // the products coefX * r and coefY * r
    Bounds bounds;
    std::uint64_t samples = 0;
};

struct FieldShapeCache::Blot {
    std::vector<Offset> shape;                 // ellipses and disc before the mirror
    std::array<std::vector<std::size_t>, 2> riskyAngles;  // of ellipse(A, B) and ellipse(B, A)
    std::array<int, 2> nx{}, ny{};
    std::vector<std::pair<double, double>> riskyDisc;
    std::vector<Offset> speckles;
    std::vector<std::array<double, 4>> riskySpeckles;  // Px, Sx, Py, Sy
    Bounds bounds;
    std::optional<CountedSource> after;  // the source once the blot's draws are done
};

FieldShapeCache::FieldShapeCache() = default;
FieldShapeCache::~FieldShapeCache() = default;

void FieldShapeCache::forget() { m_blots.clear(); }

const FieldShapeCache::Sweep& FieldShapeCache::sweep(int kind, int a) {
    auto found = m_sweeps.find({kind, a});
    if (found != m_sweeps.end()) return *found->second;

    const SweepTables& t = tables();
    const std::vector<double>& coefX = kind == Nephroid ? t.nephroidX : kind == Cardioid ? t.cardioidX : t.cosT;
    const std::vector<double>& coefY = kind == Nephroid ? t.nephroidY : kind == Cardioid ? t.cardioidY : t.sinT;
    const std::size_t angles = kind == Nephroid ? t.halfTurn : t.fullTurn;
    const std::size_t radii = t.radiusCount(a);
    const std::vector<double>& r = t.radius;

    auto sw = std::make_unique<Sweep>();
    sw->samples = std::uint64_t(radii) * angles;
    std::vector<std::pair<Offset, std::uint32_t>> runs;
    std::vector<std::size_t> risky;
    for (std::size_t k = 0; k < angles && radii > 0; ++k) {
        const double ax = coefX[k], ay = coefY[k];
        auto xAt = [&](std::size_t n) { return int(std::floor(ax * r[n])); };
        auto yAt = [&](std::size_t n) { return int(std::floor(ay * r[n])); };
        auto riskyX = [&](std::size_t n) { return justBelowWhole(ax * r[n]); };
        auto riskyY = [&](std::size_t n) { return justBelowWhole(ay * r[n]); };
        const double xSteps = ax != 0 ? 100 / ax : 0;
        const double ySteps = ay != 0 ? 100 / ay : 0;
        std::size_t n = 0;
        int x = xAt(0), y = yAt(0);
        std::size_t xEnd = nextChange(xAt, ax, xSteps, 0.0, 0, radii, x, INT_MIN / 2, INT_MAX / 2);
        std::size_t yEnd = nextChange(yAt, ay, ySteps, 0.0, 0, radii, y, INT_MIN / 2, INT_MAX / 2);
        while (n < radii) {
            const std::size_t end = std::min(xEnd, yEnd);
            risky.clear();
            riskyStretch(n, end, riskyX, risky);
            riskyStretch(n, end, riskyY, risky);
            std::sort(risky.begin(), risky.end());
            risky.erase(std::unique(risky.begin(), risky.end()), risky.end());
            for (std::size_t m : risky) {
                const double wx = ax * r[m], wy = ay * r[m];
                sw->risky.emplace_back(wx, wy);
                sw->bounds.add(int(std::floor(wx)), int(std::floor(wy)));
                sw->bounds.add(int(std::floor(wx)) + 1, int(std::floor(wy)) + 1);
            }
            if (end - n > risky.size()) {
                runs.push_back({{x, y}, std::uint32_t(end - n - risky.size())});
                sw->bounds.add(x, y);
            }
            n = end;
            if (n >= radii) break;
            if (n == xEnd) {
                x = xAt(n);
                xEnd = nextChange(xAt, ax, xSteps, 0.0, n, radii, x, INT_MIN / 2, INT_MAX / 2);
            }
            if (n == yEnd) {
                y = yAt(n);
                yEnd = nextChange(yAt, ay, ySteps, 0.0, n, radii, y, INT_MIN / 2, INT_MAX / 2);
            }
        }
    }
    // Repetitions per offset.
    std::sort(runs.begin(), runs.end(), [](const auto& p, const auto& q) { return p.first < q.first; });
    for (const auto& [offset, count] : runs) {
        if (!sw->offsets.empty() && sw->offsets.back() == offset) {
            sw->counts.back() += count;
        } else {
            sw->offsets.push_back(offset);
            sw->counts.push_back(count);
        }
    }
    return *(m_sweeps[{kind, a}] = std::move(sw));
}

void FieldShapeCache::paintPatch(PixelBytes& pixels, int kind, int a, int cx, int cy, double theta) {
    const Sweep& sw = sweep(kind, a);
    if (!sw.bounds.fitsAt(cx, cy)) {
        if (kind == Nephroid) PaintNephroidPatch(pixels, a, cx, cy, theta, 0);
        else PaintCardioidPatch(pixels, a, cx, cy, theta, 0);
        return;
    }
    const double s = std::sin(theta);
    const double c = std::cos(theta);
    const ClampedPainter paint(pixels, 0);
    for (const Offset& o : sw.offsets) {
        const PixelPoint m = mirrorBy(cx + o.x, cy + o.y, cx, cy, s, c);
        paint(m.x, m.y);
    }
    const double dx = cx, dy = cy;
    for (const auto& [wx, wy] : sw.risky) {
        const PixelPoint m = mirrorBy(clampFloor(wx + dx, MinX, MaxX), clampFloor(wy + dy, MinY, MaxY), cx, cy, s, c);
        paint(m.x, m.y);
    }
}

void FieldShapeCache::drawPeripheralLoss(PixelBytes& pixels, int a, int k, int cx, int cy, double inner,
                                         double outer, UniformSource& random) {
    // drawPeripheralLoss's walk, with the patches from the cache.
    forEachPeripheralPatch(k, cx, cy, inner, outer, random, [&](bool nephroid, int px, int py, double phi) {
        if (nephroid)
            skipIfFails([&] { paintPatch(pixels, Nephroid, int(whole(a / 2.0)), px, py, (k - 1) * 1.4); });
        else
            skipIfFails([&] { paintPatch(pixels, Cardioid, a, px, py, phi + 1.57); });
    });
}

void FieldShapeCache::drawCentralLoss(PixelBytes& pixels, double f, int gazeX, int gazeY, double radius) {
    const double rounded = roundHalfEven(radius * f);
    if (rounded > MaximumShapeSize) throw std::invalid_argument("shape size too large");
    const int a = int(std::max(rounded, -1.0));
    const double theta = 5 * f;
    const Sweep* sw = a >= 0 ? &sweep(Disc, a) : nullptr;
    if (!sw || sw->samples == 0 || !sw->bounds.fitsAt(gazeX, gazeY)) {
        FillMeanDisc(pixels, a, gazeX, gazeY, theta);
        return;
    }
    // FillMeanDisc's mean over the points with their repetitions, then the fill.
    const double s = std::sin(theta);
    const double c = std::cos(theta);
    std::uint64_t sums[3] = {0, 0, 0};
    std::vector<std::int64_t> targets;
    targets.reserve(sw->offsets.size() + sw->risky.size());
    auto add = [&](int x, int y, std::uint64_t repeats) {
        const PixelPoint m = mirrorBy(x, y, gazeX, gazeY, s, c);
        const std::int64_t offset = PixelOffset(m.x, m.y);
        for (int ch = 0; ch < 3; ++ch) sums[ch] += repeats * pixelByte(pixels, offset + ch);
        targets.push_back(offset);
    };
    for (std::size_t i = 0; i < sw->offsets.size(); ++i)
        add(gazeX + sw->offsets[i].x, gazeY + sw->offsets[i].y, sw->counts[i]);
    const double dx = gazeX, dy = gazeY;
    for (const auto& [wx, wy] : sw->risky) add(clampFloor(wx + dx, MinX, MaxX), clampFloor(wy + dy, MinY, MaxY), 1);
    const std::uint64_t n = sw->samples;
    const std::uint8_t mean[3] = {std::uint8_t(sums[0] / n), std::uint8_t(sums[1] / n), std::uint8_t(sums[2] / n)};
    for (std::int64_t offset : targets)
        for (int ch = 0; ch < 3; ++ch) pixelByte(pixels, offset + ch) = mean[ch];
}

void FieldShapeCache::drawScotomas(PixelBytes& pixels, int s0, int k, int cx, int cy, double radius,
                                   CountedSource& random) {
    const SweepTables& t = tables();
    for (int blot = 0; blot < k; ++blot) {
        // drawScotomas' own draws and rounding.
        const double size = s0 + 4 * double(random.next());
        const double px = ClampX(cx - radius + 2 * radius * double(random.next()));
        const double py = ClampY(cy - radius + 2 * radius * double(random.next()));
        const double theta = 6.28 * double(random.next());
        const int a = int(whole(size));
        const int bx = int(whole(px)), by = int(whole(py));
        if (a > MaximumShapeSize) continue;  // PaintScotoma refuses it before drawing

        // As many blots as sessions near the edges can start; a long run starts
        // again rather than grow.
        if (m_blots.size() > 512) m_blots.clear();
        auto& entry = m_blots[{random.seed(), random.count(), a}];
        if (!entry) {
            // PaintScotoma's draws and shapes, as offsets from the blot's centre.
            entry = std::make_unique<Blot>();
            Blot& b = *entry;
            CountedSource r = random;
            const double A = a * 0.2 * double(r.next()) + a * 0.8;
            const double B = a * 0.5 + a * 0.5 * double(r.next());
            auto ellipse = [&](int which, double across, double upright) {
                b.nx[which] = wholeSteps(across);
                b.ny[which] = wholeSteps(upright);
                std::vector<int> xs, ys;
                for (std::size_t q = 0; q < t.fullTurn; ++q) {
                    bool riskyAngle = false;
                    xs.clear(), ys.clear();
                    for (int j = 0; j < b.nx[which]; ++j) {
                        const double w = t.cosT[q] * j;
                        riskyAngle = riskyAngle || justBelowWhole(w);
                        xs.push_back(int(std::floor(w)));
                    }
                    for (int j = 0; j < b.ny[which]; ++j) {
                        const double w = t.sinT[q] * j;
                        riskyAngle = riskyAngle || justBelowWhole(w);
                        ys.push_back(int(std::floor(w)));
                    }
                    if (riskyAngle) {
                        b.riskyAngles[std::size_t(which)].push_back(q);
                        for (int x : xs)
                            for (int y : ys) b.bounds.add(x, y), b.bounds.add(x + 1, y + 1);
                        continue;
                    }
                    std::sort(xs.begin(), xs.end());
                    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
                    std::sort(ys.begin(), ys.end());
                    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
                    for (int x : xs)
                        for (int y : ys) b.shape.push_back({x, y});
                }
            };
            ellipse(0, A, B);
            ellipse(1, B, A);
            sortUnique(b.shape);
            const int discSteps = wholeSteps((A + B) / 2);
            for (std::size_t q = 0; q < t.fullTurn; ++q)
                for (int j = 0; j < discSteps; ++j) {
                    const double wx = t.cosT[q] * j, wy = t.sinT[q] * j;
                    if (justBelowWhole(wx) || justBelowWhole(wy)) {
                        b.riskyDisc.emplace_back(wx, wy);
                        b.bounds.add(int(std::floor(wx)), int(std::floor(wy)));
                        b.bounds.add(int(std::floor(wx)) + 1, int(std::floor(wy)) + 1);
                    } else {
                        b.shape.push_back({int(std::floor(wx)), int(std::floor(wy))});
                    }
                }
            sortUnique(b.shape);
            for (const Offset& o : b.shape) b.bounds.add(o.x, o.y);

            const double rho = (A + B) / 2.5;
            const int speckleSteps = wholeSteps(a / 4.0);
            for (int round = 0; round < 4; ++round)
                for (int j = 0; j < speckleSteps; ++j) {
                    const double sx = std::cos(6.28 * double(r.next())) * rho;
                    const double sy = std::sin(6.28 * double(r.next())) * rho;
                    for (std::size_t q = 0; q < t.fullTurn; ++q) {
                        const double ux = t.cosT[q] * (double(r.next()) * j);
                        const double uy = t.sinT[q] * (double(r.next()) * j);
                        const double vx = ux + sx, vy = uy + sy;
                        if (nearWhole(vx) || nearWhole(vy)) {
                            b.riskySpeckles.push_back({ux, sx, uy, sy});
                            b.bounds.add(int(std::floor(vx)) - 1, int(std::floor(vy)) - 1);
                            b.bounds.add(int(std::floor(vx)) + 1, int(std::floor(vy)) + 1);
                        } else {
                            b.speckles.push_back({int(std::floor(vx)), int(std::floor(vy))});
                        }
                    }
                }
            sortUnique(b.speckles);
            for (const Offset& o : b.speckles) b.bounds.add(o.x, o.y);
            b.after = r;
        }
        const Blot& b = *entry;
        if (!b.bounds.fitsAt(bx, by)) {
            skipIfFails([&] { PaintScotoma(pixels, a, bx, by, theta, 0, random); });
            continue;
        }
        const double s = std::sin(theta);
        const double c = std::cos(theta);
        const ClampedPainter paint(pixels, 0);
        auto mirrored = [&](int x, int y) {
            const PixelPoint m = mirrorBy(x, y, bx, by, s, c);
            paint(m.x, m.y);
        };
        for (const Offset& o : b.shape) mirrored(bx + o.x, by + o.y);
        for (int which = 0; which < 2; ++which)
            for (std::size_t q : b.riskyAngles[std::size_t(which)])
                for (int i = 0; i < b.nx[std::size_t(which)]; ++i)
                    for (int j = 0; j < b.ny[std::size_t(which)]; ++j)
                        mirrored(clampFloor(t.cosT[q] * i + bx, MinX, MaxX), clampFloor(t.sinT[q] * j + by, MinY, MaxY));
        for (const auto& [wx, wy] : b.riskyDisc)
            mirrored(clampFloor(wx + double(bx), MinX, MaxX), clampFloor(wy + double(by), MinY, MaxY));
        for (const Offset& o : b.speckles) paint(bx + o.x, by + o.y);
        for (const auto& [ux, sx, uy, sy] : b.riskySpeckles) {
            const double ax = bx + sx, ay = by + sy;
            paint(clampFloor(ux + ax, MinX, MaxX), clampFloor(uy + ay, MinY, MaxY));
        }
        random = *b.after;
    }
}

}  // namespace velmora::optrel
