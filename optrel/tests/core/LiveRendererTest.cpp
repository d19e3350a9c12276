// The fast live frames against the plain step-by-step frame, along pointer paths
// that cross the picture, reach its edges and corners and leave it, with the
// settings changing on the way; and the field effects' cached shapes against
// the painters themselves.

#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "common/testsupport/ScreenFixtures.h"
#include "optrel/core/FieldLoss.h"
#include "optrel/core/FieldShapeCache.h"
#include "optrel/core/LiveFrame.h"
#include "optrel/core/LiveRenderer.h"
#include "optrel/tests/core/ChartFixtures.h"

namespace velmora::optrel {
namespace {

using test::with;

std::vector<std::uint32_t> asRgb32(const PixelBytes& pixels) {
    std::vector<std::uint32_t> out(std::size_t(ScreenWidth) * ScreenHeight);
    for (int y = 0; y < ScreenHeight; ++y)
        for (int x = 0; x < ScreenWidth; ++x) {
            const test::Bgr p = test::pixelAt(pixels, x, y);
            out[std::size_t(y) * ScreenWidth + std::size_t(x)] =
                0xFF000000u | std::uint32_t(p.r) << 16 | std::uint32_t(p.g) << 8 | p.b;
        }
    return out;
}

// Where two frames differ, as a rectangle.
PixelRect differing(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
    PixelRect r;
    for (int y = 0; y < ScreenHeight; ++y)
        for (int x = 0; x < ScreenWidth; ++x)
            if (a[std::size_t(y) * ScreenWidth + std::size_t(x)] != b[std::size_t(y) * ScreenWidth + std::size_t(x)])
                r = r.united({x, y, x, y});
    return r;
}

const std::vector<GazePoint> path = {{640, 400}, {646, 397}, {1279, 799}, {3, 5}, {704, 790}, {1500, 900}};

void expectSameFrames(LiveRenderer& renderer, const PixelBytes& work, const VisualSettings& settings,
                      std::uint64_t seed) {
    std::vector<std::uint32_t> previous;
    for (const GazePoint& gaze : path) {
        SCOPED_TRACE(std::to_string(gaze.x) + "," + std::to_string(gaze.y));
        RandomSource random = liveSource(seed);
        const std::vector<std::uint32_t> expected = asRgb32(simulatedPixels(work, settings, gaze, random));
        const std::vector<std::uint32_t>& frame = renderer.frame(settings, gaze);
        ASSERT_EQ(frame.size(), expected.size());
        const PixelRect wrong = differing(frame, expected);
        EXPECT_TRUE(wrong.empty()) << "differs in " << wrong.left << "," << wrong.top << " - " << wrong.right << ","
                                   << wrong.bottom;
        // What changed since the previous frame lies within the reported change.
        if (!previous.empty()) {
            const PixelRect changed = differing(previous, frame);
            const PixelRect reported = renderer.lastChange();
            EXPECT_TRUE(changed.empty() || reported.united(changed) == reported);
        }
        previous = frame;
    }
}

TEST(LiveRenderer, FramesEqualThePlainFramesAlongAPointerPath) {
    const PixelBytes work = test::photoPixels();
    const struct {
        const char* what;
        VisualSettings settings;
    } rows[] = {
        {"the heaviest the form allows, Machado",
         with([](VisualSettings& s) {
             s.distortion = true, s.distortionAmount = 20;
             s.blurring = true, s.blurRadius = 100;
             s.contrast = true, s.contrastPercent = 50;
             s.colourBlindness = true, s.colourBlindnessType = ColourBlindnessType::Protanopia;
             s.colourModel = ColourModel::Machado2009, s.colourSeverity = 85;
             s.peripheralLoss = true, s.peripheralAmount = 10, s.scotomaAmount = 20;
         })},
        {"severe preset with scotomas, classic deuteranopia",
         with([](VisualSettings& s) {
             s.distortion = true, s.distortionAmount = 3;
             s.blurring = true, s.blurRadius = 4;
             s.contrast = true, s.contrastPercent = 60;
             s.colourBlindness = true, s.colourBlindnessType = ColourBlindnessType::Deuteranopia;
             s.scotomas = true, s.scotomaAmount = 20;
         })},
        {"wet macular degeneration with field charts, Brettel",
         with([](VisualSettings& s) {
             s.distortion = true, s.distortionAmount = 20;
             s.blurring = true, s.blurRadius = 54;
             s.contrast = true, s.contrastPercent = 40;
             s.centralLoss = true, s.centralAmount = 10;
             s.colourBlindness = true, s.colourBlindnessType = ColourBlindnessType::Tritanopia;
             s.colourModel = ColourModel::Brettel1997, s.colourSeverity = 70;
             s.fieldChart = test::arcuateCharts();
         })},
        {"charts alone", with([](VisualSettings& s) { s.fieldChart = test::arcuateCharts(); })},
        {"nothing", {}},
    };
    LiveRenderer renderer(1);
    ASSERT_TRUE(renderer.setWork(work));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        renderer.setSeed(77);
        expectSameFrames(renderer, work, row.settings, 77);
    }
    // Without helper threads, and on a new work image, the same.
    LiveRenderer alone(0);
    const PixelBytes other = test::photoPixels(9);
    ASSERT_TRUE(alone.setWork(other));
    alone.setSeed(5);
    expectSameFrames(alone, other, rows[0].settings, 5);
    EXPECT_FALSE(alone.setWork(PixelBytes(100)));
    EXPECT_TRUE(alone.frame(rows[0].settings, {1, 1}).empty());
}

TEST(FieldShapeCache, PaintsThePaintersBytesWithTheirDrawsAtAnyCentre) {
    const PixelBytes photo = test::photoPixels();
    FieldShapeCache cache;
    // Centres all over the picture, near its edges and corners too, where the
    // painters clamp and the cache hands over to them.
    std::vector<std::pair<int, int>> centres = {{640, 400}, {2, 2}, {1278, 798}, {30, 770}, {1250, 60}, {1500, 900}};
    RandomSource picks = RandomSource::reproducible(3);
    for (int i = 0; i < 10; ++i) centres.emplace_back(int(picks.next() * 1280), int(picks.next() * 800));
    for (const auto& [cx, cy] : centres) {
        SCOPED_TRACE(std::to_string(cx) + "," + std::to_string(cy));
        const std::uint64_t seed = 40 + std::uint64_t(cx % 3);  // a few seeds, each met again
        PixelBytes a = photo, b = photo;
        CountedSource ra(seed, liveSource(seed)), rb(seed, liveSource(seed));
        drawScotomas(a, 8, 10, cx, cy, 87, ra);
        cache.drawScotomas(b, 8, 10, cx, cy, 87, rb);
        EXPECT_TRUE(a == b) << "scotomas";
        EXPECT_EQ(ra.next(), rb.next()) << "scotomas' draws";

        PixelBytes c = photo, d = photo;
        CountedSource rc(seed, liveSource(seed)), rd(seed, liveSource(seed));
        drawPeripheralLoss(c, 21, 8, cx, cy, 0, 87, rc);
        cache.drawPeripheralLoss(d, 21, 8, cx, cy, 0, 87, rd);
        EXPECT_TRUE(c == d) << "peripheral loss";
        EXPECT_EQ(rc.next(), rd.next()) << "peripheral loss's draws";

        PixelBytes e = photo, f = photo;
        drawCentralLoss(e, 0.4, cx, cy, 87);
        cache.drawCentralLoss(f, 0.4, cx, cy, 87);
        EXPECT_TRUE(e == f) << "central loss";
    }
}

}  // namespace
}  // namespace velmora::optrel
