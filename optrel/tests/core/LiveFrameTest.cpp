// The live frame against the file pipeline of a double-click, run on a copy of
// the work image with a source started from the same seed.

#include <functional>

#include <gtest/gtest.h>

#include "common/core/TextFile.h"
#include "common/testsupport/ScreenFixtures.h"
#include "common/testsupport/ScriptedSource.h"
#include "common/testsupport/TempDir.h"
#include "optrel/core/LiveFrame.h"
#include "optrel/tests/core/ChartFixtures.h"

namespace velmora::optrel {
namespace {

using test::with;

TEST(LiveFrame, EqualsTheFilePipelineWithTheSameSeed) {
    test::TempDir dir;
    const std::string work = dir.file("Result.bmp");
    SaveBitmapFile(test::screenHeaders(), work, test::photoPixels());
    ScreenImage loaded;
    LoadBitmapFile(loaded, work);

    const struct {
        const char* what;
        VisualSettings settings;
        GazePoint gaze;
    } rows[] = {
        {"nothing switched on", {}, {640, 400}},
        {"the heaviest the form allows",
         with([](VisualSettings& s) {
             s.distortion = true, s.distortionAmount = 20;
             s.blurring = true, s.blurRadius = 100;
             s.contrast = true, s.contrastPercent = 0;
             s.colourBlindness = true, s.colourBlindnessType = ColourBlindnessType::Deuteranopia;
             s.peripheralLoss = true, s.peripheralAmount = 10, s.scotomaAmount = 20;
         }),
         {500, 300}},
        {"every filter, then scotomas",
         with([](VisualSettings& s) {
             s.distortion = true, s.distortionAmount = 3;
             s.blurring = true, s.blurRadius = 4;
             s.contrast = true, s.contrastPercent = 60;
             s.colourBlindness = true, s.colourBlindnessType = ColourBlindnessType::Protanopia;
             s.scotomas = true, s.scotomaAmount = 13;
         }),
         {200, 600}},
        {"central loss in a corner, tritanopia",
         with([](VisualSettings& s) {
             s.colourBlindness = true, s.colourBlindnessType = ColourBlindnessType::Tritanopia;
             s.centralLoss = true, s.centralAmount = 10;
         }),
         {3, 797}},
        {"Machado at 60 %, field charts of both eyes",
         with([](VisualSettings& s) {
             s.distortion = true, s.distortionAmount = 7;
             s.blurring = true, s.blurRadius = 12;
             s.contrast = true, s.contrastPercent = 70;
             s.colourBlindness = true, s.colourBlindnessType = ColourBlindnessType::Deuteranopia;
             s.colourModel = ColourModel::Machado2009, s.colourSeverity = 60;
             s.scotomas = true, s.scotomaAmount = 8;
             s.fieldChart = test::arcuateCharts();
         }),
         {700, 350}},
        {"Brettel tritan, charts with the gaze beyond the picture",
         with([](VisualSettings& s) {
             s.colourBlindness = true, s.colourBlindnessType = ColourBlindnessType::Tritanopia;
             s.colourModel = ColourModel::Brettel1997, s.colourSeverity = 100;
             s.fieldChart = test::arcuateCharts();
         }),
         {1400, 820}},
        // Scatter targets below the last row are dropped, in both forms alike.
        {"distortion at the bottom edge", with([](VisualSettings& s) { s.distortion = true, s.distortionAmount = 20; }),
         {1279, 799}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        const std::uint64_t seed = 0x5eed0000u + std::uint64_t(r.gaze.x);
        const std::string copy = dir.file("copy.bmp");
        writeFileAtomically(copy, readFileBytes(work));
        ScreenImage image;
        RandomSource fileRandom = liveSource(seed);
        ASSERT_TRUE(draw(image, copy, r.settings, r.gaze, fileRandom).ok);
        const std::string expected = readFileBytes(copy);

        RandomSource liveRandom = liveSource(seed);
        const PixelBytes live = simulatedPixels(loaded.pixels, r.settings, r.gaze, liveRandom);
        EXPECT_TRUE(std::string(live.begin(), live.end()) == expected.substr(54));
    }
}

TEST(LiveFrame, OneSeedPerSession) {
    // 24 bits from each of three draws.
    test::ScriptedSource draws{0.5f, 0.25f, 0.0f};
    EXPECT_EQ(drawLiveSeed(draws), (std::uint64_t(0x800000) << 48) | (std::uint64_t(0x400000) << 24));
    EXPECT_EQ(draws.draws(), 3u);
    RandomSource a = liveSource(42), b = liveSource(42);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(a.next(), b.next());
}

}  // namespace
}  // namespace velmora::optrel
