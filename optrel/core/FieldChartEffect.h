#pragma once
// Field loss from perimetry charts, drawn around the gaze point: every location's
// loss (interpolated from the chart, both eyes together seeing with the better
// eye) becomes blur, contrast loss and dimming that grow with it, from none at
// 0 dB to nothing seen (black) at 30 dB or more. With s = loss / 30 (at most 1):
//
//   blur    a box blur whose radius grows to 2 degrees (three levels, mixed)
//   contrast  pulled toward the local mean (the widest level) by the share s
//   dimming   the result times 1 - s
//
// The loss map over pixel offsets depends only on the charts and the
// calibration, so it is made once and moves with the gaze.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/screen/mdlBitmap.h"
#include "optrel/core/FieldCalibration.h"
#include "optrel/core/FieldChart.h"

namespace velmora::optrel {

// The field-chart part of the visual settings.
struct FieldChartSettings {
    bool shown = false;  // the "Field chart" box
    std::optional<FieldChart> left, right;
    FieldCalibration calibration;

    // Shown, with at least one chart and a usable calibration.
    bool active() const { return shown && (left || right) && !calibration.problem(); }
    friend bool operator==(const FieldChartSettings&, const FieldChartSettings&) = default;
};

// The loss at which nothing is seen.
inline constexpr double BlindLossDb = 30;

class FieldLossMap {
public:
    // Throws std::invalid_argument when the settings are not active.
    explicit FieldLossMap(const FieldChartSettings& settings);

    // Both eyes' loss at (x, y) degrees: the better eye's (the smaller loss), or
    // the one chart's when only one is given.
    double lossDbAt(double xDeg, double yDeg) const;
    // The share of vision lost at a pixel offset from the gaze point (dy down):
    // 0 none ... 255 nothing seen. Offsets reach across the screen both ways.
    std::uint8_t shareAt(int dx, int dy) const {
        return m_shares[std::size_t((dy + MaxDy) * RowLength + dx + MaxDx)];
    }
    // The shares of row dy, indexed by dx + MaxDx.
    const std::uint8_t* shareRow(int dy) const { return m_shares.data() + std::size_t(dy + MaxDy) * RowLength; }

    // The box-blur radii of the three blur levels, in pixels.
    const std::array<int, 3>& levelRadii() const { return m_levelRadii; }
    // Whether any location has a loss at all.
    bool anyLoss() const { return m_anyLoss; }

    static constexpr int MaxDx = ScreenWidth - 1;
    static constexpr int MaxDy = ScreenHeight - 1;
    static constexpr int RowLength = 2 * MaxDx + 1;

private:
    std::vector<FieldChart> m_eyes;
    std::array<int, 3> m_levelRadii{};
    std::vector<std::uint8_t> m_shares;
    bool m_anyLoss = false;
};

// The map for these settings, shared while they stay the same (making one takes
// a few tens of milliseconds).
std::shared_ptr<const FieldLossMap> fieldLossMapFor(const FieldChartSettings& settings);

// The three blurred copies of a picture the effect mixes.
using FieldLossLevels = std::array<PixelBytes, 3>;
FieldLossLevels fieldLossLevels(const PixelBytes& picture, const FieldLossMap& map);

// Mixes one row's pixels (BGR bytes, screen layout) for a gaze at (gazeX,
// gazeY), writing the row's BGR bytes to `out`.
void mixFieldLossRow(const PixelBytes& picture, const FieldLossLevels& levels, const FieldLossMap& map, int gazeX,
                     int gazeY, int y, std::uint8_t* out);

// The whole effect on a picture in memory, around (gazeX, gazeY); a gaze point
// beyond the picture counts as its nearest edge pixel. mixFieldLossRow takes a
// gaze point inside the picture.
void applyFieldLoss(PixelBytes& pixels, const FieldLossMap& map, int gazeX, int gazeY);
// The same on the screen image at path, written back to path; throws when it
// cannot be read or written (the file then stays as it was).
void ApplyFieldLoss(ScreenImage& image, const std::string& path, const FieldLossMap& map, int gazeX, int gazeY);

// The tested area's outline (both charts' hulls) and the rings at 10, 20 and 30
// degrees, as pixel offsets from the gaze point (y down), for drawing the
// field's extent over the picture.
struct FieldExtent {
    std::vector<std::vector<std::pair<double, double>>> outlines;
    std::vector<std::pair<int, double>> rings;  // degrees, radius in pixels
};
FieldExtent fieldExtent(const FieldChartSettings& settings);

}  // namespace velmora::optrel
