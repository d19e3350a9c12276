#include "optrel/core/FieldChartEffect.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <stdexcept>

#include "common/core/Numbers.h"
#include "optrel/core/Filters.h"

namespace velmora::optrel {

namespace {

// The loss surface is sampled on a grid this fine (degrees) and read between nodes
// bilinearly; a degree is 20 to 30 pixels at usual distances.
constexpr double GridStep = 0.25;
// The widest blur, reached at 30 dB.
constexpr double WidestBlurDegrees = 2.0;

// Per share q: the weights (out of 256, summing to at most 256) of the picture and
// the three levels, so a channel's mix fits 16 bits.
struct MixWeights {
    std::array<std::array<std::uint16_t, 4>, 256> w{};
    MixWeights() {
        for (int q = 0; q < 256; ++q) {
            const double s = q / 255.0;
            const double dim = 1 - s;
            const double t = 3 * s;
            const int i = std::min(2, int(t));
            const double f = t - i;
            std::array<double, 4> share{};
            share[std::size_t(i)] += dim * (1 - s) * (1 - f);  // the blur of this loss...
            share[std::size_t(i + 1)] += dim * (1 - s) * f;
            share[3] += dim * s;  // ...pulled toward the local mean
            for (int k = 0; k < 4; ++k) w[std::size_t(q)][std::size_t(k)] = std::uint16_t(std::floor(share[std::size_t(k)] * 256));
        }
        w[0] = {256, 0, 0, 0};  // no loss: the picture itself
    }
};

const MixWeights& mixWeights() {
    static const MixWeights weights;
    return weights;
}

}  // namespace

FieldLossMap::FieldLossMap(const FieldChartSettings& settings) {
    if (!settings.active()) throw std::invalid_argument("the field chart is not switched on, or has no chart");
    const FieldCalibration& calibration = settings.calibration;
    if (settings.left) m_eyes.push_back(*settings.left);
    if (settings.right) m_eyes.push_back(*settings.right);

    const int widest = std::clamp(int(std::lround(calibration.pixelsAt(WidestBlurDegrees))), 3, 120);
    m_levelRadii = {std::max(1, int(std::lround(widest / 4.0))), std::max(2, int(std::lround(widest / 2.0))), widest};

    // The loss on a grid of degrees wide enough for the farthest pixel.
    const double farthest = std::hypot(double(MaxDx), double(MaxDy));
    const double reach = std::min(89.0, calibration.degreesAt(farthest) + 1);
    const int half = int(std::ceil(reach / GridStep));
    const int nodes = 2 * half + 1;
    std::vector<float> grid(std::size_t(nodes) * std::size_t(nodes));
    for (int j = 0; j < nodes; ++j)
        for (int i = 0; i < nodes; ++i)
            grid[std::size_t(j) * std::size_t(nodes) + std::size_t(i)] =
                float(lossDbAt((i - half) * GridStep, (j - half) * GridStep));

    // Eccentricity by screen distance, in quarter pixels.
    std::vector<double> eccentricity(std::size_t(4 * farthest) + 3);
    for (std::size_t k = 0; k < eccentricity.size(); ++k) eccentricity[k] = calibration.degreesAt(k / 4.0);

    m_shares.assign(std::size_t(RowLength) * std::size_t(2 * MaxDy + 1), 0);
    for (int dy = -MaxDy; dy <= MaxDy; ++dy) {
        std::uint8_t* row = m_shares.data() + std::size_t(dy + MaxDy) * RowLength;
        for (int dx = -MaxDx; dx <= MaxDx; ++dx) {
            const double r = std::sqrt(double(dx) * dx + double(dy) * dy);
            double xDeg = 0, yDeg = 0;
            if (r > 0) {
                const double at = 4 * r;
                const std::size_t k = std::size_t(at);
                const double e = eccentricity[k] + (at - double(k)) * (eccentricity[k + 1] - eccentricity[k]);
                xDeg = e * dx / r;
                yDeg = -e * dy / r;  // screen y runs down, the chart's up
            }
            const double fx = std::clamp(xDeg / GridStep + half, 0.0, double(nodes - 1));
            const double fy = std::clamp(yDeg / GridStep + half, 0.0, double(nodes - 1));
            const int i = std::min(int(fx), nodes - 2), j = std::min(int(fy), nodes - 2);
            const double tx = fx - i, ty = fy - j;
            const float* g = grid.data() + std::size_t(j) * std::size_t(nodes) + std::size_t(i);
            const double loss = (1 - ty) * ((1 - tx) * g[0] + tx * g[1]) + ty * ((1 - tx) * g[nodes] + tx * g[nodes + 1]);
            const int share = int(std::lround(255 * std::clamp(loss / BlindLossDb, 0.0, 1.0)));
            row[dx + MaxDx] = std::uint8_t(share);
            m_anyLoss = m_anyLoss || share > 0;
        }
    }
}

double FieldLossMap::lossDbAt(double xDeg, double yDeg) const {
    double loss = m_eyes.front().lossAt(xDeg, yDeg);
    for (std::size_t e = 1; e < m_eyes.size(); ++e) loss = std::min(loss, m_eyes[e].lossAt(xDeg, yDeg));
    return loss;
}

std::shared_ptr<const FieldLossMap> fieldLossMapFor(const FieldChartSettings& settings) {
    static std::mutex mutex;
    static std::optional<FieldChartSettings> madeFor;
    static std::shared_ptr<const FieldLossMap> made;
    std::lock_guard<std::mutex> lock(mutex);
    if (!madeFor || !(*madeFor == settings)) {
        made = std::make_shared<const FieldLossMap>(settings);
        madeFor = settings;
    }
    return made;
}

FieldLossLevels fieldLossLevels(const PixelBytes& picture, const FieldLossMap& map) {
    FieldLossLevels levels;
    for (std::size_t k = 0; k < 3; ++k) levels[k] = blurPixels(picture, map.levelRadii()[k]);
    return levels;
}

// Stretches without loss are copied, stretches with nothing seen are black,
// and the rest mixed channel by channel in 16 bits (a loop the compiler turns
// into vector code).
void mixFieldLossRow(const PixelBytes& picture, const FieldLossLevels& levels, const FieldLossMap& map, int gazeX,
                     int gazeY, int y, std::uint8_t* out) {
    const std::size_t rowStart = std::size_t(ScreenHeight - 1 - y) * ScreenRowBytes;
    const std::uint8_t* p = picture.data() + rowStart;
    const std::uint8_t* l1 = levels[0].data() + rowStart;
    const std::uint8_t* l2 = levels[1].data() + rowStart;
    const std::uint8_t* l3 = levels[2].data() + rowStart;
    const std::uint8_t* shares = map.shareRow(y - gazeY) + (FieldLossMap::MaxDx - gazeX);
    const auto& weights = mixWeights().w;
    std::array<std::array<std::uint16_t, ScreenRowBytes>, 4> w;
    int x = 0;
    while (x < ScreenWidth) {
        const int q = shares[x];
        int end = x + 1;
        if (q == 0 || q == 255) {
            while (end < ScreenWidth && shares[end] == q) ++end;
            if (q == 0) std::memcpy(out + 3 * x, p + 3 * x, std::size_t(3 * (end - x)));
            else std::memset(out + 3 * x, 0, std::size_t(3 * (end - x)));
        } else {
            while (end < ScreenWidth && shares[end] != 0 && shares[end] != 255) ++end;
            for (int i = x; i < end; ++i)
                for (int k = 0; k < 4; ++k) {
                    const std::uint16_t v = weights[std::size_t(shares[i])][std::size_t(k)];
                    w[std::size_t(k)][std::size_t(3 * i)] = w[std::size_t(k)][std::size_t(3 * i + 1)] =
                        w[std::size_t(k)][std::size_t(3 * i + 2)] = v;
                }
            const std::uint16_t* w0 = w[0].data();
            const std::uint16_t* w1 = w[1].data();
            const std::uint16_t* w2 = w[2].data();
            const std::uint16_t* w3 = w[3].data();
            for (int j = 3 * x; j < 3 * end; ++j)
                out[j] = std::uint8_t(std::uint16_t(w0[j] * p[j] + w1[j] * l1[j] + w2[j] * l2[j] + w3[j] * l3[j] + 128) >> 8);
        }
        x = end;
    }
}

void applyFieldLoss(PixelBytes& pixels, const FieldLossMap& map, int gazeX, int gazeY) {
    requireScreenPicture(pixels);
    if (!map.anyLoss()) return;
    // A pointer beyond the picture looks at its nearest edge.
    gazeX = std::clamp(gazeX, 0, ScreenWidth - 1);
    gazeY = std::clamp(gazeY, 0, ScreenHeight - 1);
    const FieldLossLevels levels = fieldLossLevels(pixels, map);
    PixelBytes out = pixels;
    for (int y = 0; y < ScreenHeight; ++y)
        mixFieldLossRow(pixels, levels, map, gazeX, gazeY, y, out.data() + std::size_t(ScreenHeight - 1 - y) * ScreenRowBytes);
    pixels = std::move(out);
}

void ApplyFieldLoss(ScreenImage& image, const std::string& path, const FieldLossMap& map, int gazeX, int gazeY) {
    LoadBitmapFile(image, path);
    PixelBytes pixels = image.pixels;
    applyFieldLoss(pixels, map, gazeX, gazeY);
    SaveBitmapFile(image, path, pixels);
    image.pixels = std::move(pixels);
}

FieldExtent fieldExtent(const FieldChartSettings& settings) {
    FieldExtent extent;
    const FieldCalibration& cal = settings.calibration;
    if (cal.problem()) return extent;
    auto offsetOf = [&](double x, double y) {
        const double e = std::hypot(x, y);
        if (e == 0) return std::pair<double, double>{0, 0};
        const double r = cal.pixelsAt(e);
        return std::pair<double, double>{r * x / e, -r * y / e};
    };
    for (const auto* chart : {&settings.left, &settings.right}) {
        if (!*chart) continue;
        const auto& hull = (*chart)->outline();
        std::vector<std::pair<double, double>> outline;
        for (std::size_t i = 0; i < hull.size(); ++i) {
            const FieldTestPoint& a = hull[i];
            const FieldTestPoint& b = hull[(i + 1) % hull.size()];
            // Straight in degrees is curved on the screen: a point every degree.
            const int steps = std::max(1, int(std::ceil(std::hypot(b.x - a.x, b.y - a.y))));
            for (int k = 0; k < steps; ++k) {
                const double t = double(k) / steps;
                outline.push_back(offsetOf(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)));
            }
        }
        extent.outlines.push_back(std::move(outline));
    }
    for (int degrees : {10, 20, 30}) extent.rings.emplace_back(degrees, cal.pixelsAt(degrees));
    return extent;
}

}  // namespace velmora::optrel
