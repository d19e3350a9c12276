// The adaptation replay: reading the path back with its gaps filled, the cursor
// analysis windows, the three adaptations and the reported reduction.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "RunTestSupport.h"

namespace velmora::movra {
namespace {

using test::RunFixture;

struct ReplayFixture : RunFixture {
    AdaptationReplay replay{layout, state, deviate, canvas, report, files};
    ReplayFixture() { replay.setNormalDraw([this] { return normals.next(); }); }

    void writePath(const std::vector<std::string>& lines) { writeLines(files.pathFile(), lines); }
    // A path file of `count` points from (x, y), stepping (dx, dy).
    void writeLinePath(int count, int x, int y, int dx, int dy) {
        std::vector<std::string> lines;
        for (int i = 0; i < count; ++i) lines.push_back(numberText(x + i * dx) + "," + numberText(y + i * dy));
        writePath(lines);
    }
    const std::vector<PathPoint>& recorded() const { return state.adaptation.RecordedPath; }
};

TEST(LoadRecordedPath, FillsGapsAfterTheThirdPoint) {
    struct Row {
        const char* name;
        std::vector<std::string> lines;
        float u;
        std::vector<PathPoint> points;
    };
    const Row rows[] = {
        {"first three points are never filled", {"0,0", "100,0", "200,0"}, 0.5f, {{0, 0}, {100, 0}, {200, 0}}},
        {"a gap of 20 is kept", {"0,0", "1,0", "2,0", "22,0"}, 0.5f, {{0, 0}, {1, 0}, {2, 0}, {22, 0}}},
        // k = 2: each inserted point goes j/k of the way from the one before,
        // plus floor(4 u) = 2 in each axis.
        {"a gap of 25 gets two points",
         {"0,0", "1,0", "2,0", "27,0"},
         0.5f,
         {{0, 0}, {1, 0}, {2, 0}, {16, 2}, {29, 2}, {27, 0}}},
        {"fractions round half to even", {" 640.5, 400", " 641.5, 400.5"}, 0.5f, {{640, 400}, {642, 400}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ReplayFixture f;
        f.uniformsAlways(row.u);
        f.writePath(row.lines);
        f.replay.LoadRecordedPath();
        EXPECT_EQ(f.recorded(), row.points);
        EXPECT_EQ(f.state.adaptation.First, row.points.front());
    }
}

TEST(LoadRecordedPath, GapOfNinetyNineGetsNinePoints) {
    ReplayFixture f;
    f.uniformsAlways(0.0f);
    f.writePath({"0,0", "1,0", "2,0", "101,0"});
    f.replay.LoadRecordedPath();
    ASSERT_EQ(f.recorded().size(), 3u + 9u + 1u);
    EXPECT_EQ(f.recorded()[11], (PathPoint{101, 0}));  // the last inserted point lands on the new one
    EXPECT_EQ(f.source.reseeds(), 9u);
}

TEST(LoadRecordedPath, SkipsLinesThatAreNotTwoNumbers) {
    ReplayFixture f;
    f.writePath({"abc", "", "1,2,3", "5,", "99999,1", " 7, 8", "x,9", " 10, 11"});
    f.state.adaptation.ReadPos = 12;
    f.replay.LoadRecordedPath();
    EXPECT_EQ(f.recorded(), (std::vector<PathPoint>{{7, 8}, {10, 11}}));
    EXPECT_EQ(f.state.adaptation.First, (PathPoint{7, 8}));
    EXPECT_EQ(f.state.adaptation.ReadPos, 0);
}

TEST(LoadRecordedPath, MissingFileReadsNoPoints) {
    ReplayFixture f;
    f.state.adaptation.RecordedPath = {{1, 1}};
    f.replay.LoadRecordedPath();
    EXPECT_TRUE(f.recorded().empty());
}

TEST(CursorAnalysis, WindowsReturnHundredUntilFull) {
    // Points (200 + 2i, 320 + i): slope 0.5 and distance from First i * sqrt(5),
    // except the first step, which comes from (0, 0) (slope 1.6, distance 0).
    ReplayFixture f;
    for (int i = 0; i < 60; ++i)
        f.state.adaptation.RecordedPath.push_back(
            PathPoint{static_cast<std::int16_t>(200 + 2 * i), static_cast<std::int16_t>(320 + i)});
    f.state.adaptation.First = PathPoint{200, 320};

    for (int p = 1; p <= 45; ++p) {
        f.replay.AdvanceCursor();
        ASSERT_EQ(f.replay.SlopeChangeAverage(), 100) << p;
        ASSERT_EQ(f.replay.DistanceChangeAverage(), 100) << p;
    }
    f.replay.AdvanceCursor();  // the 46th point fills the windows
    EXPECT_NEAR(f.replay.SlopeChangeAverage(), (1.6 - 0.5) / 45, 1e-12);
    EXPECT_NEAR(f.replay.DistanceChangeAverage(), std::sqrt(5.0), 1e-12);
    f.replay.AdvanceCursor();  // from now on every call shifts the window
    EXPECT_NEAR(f.replay.SlopeChangeAverage(), 0, 1e-12);
}

TEST(Adaptations, ExponentialAverageAndDamping) {
    struct Row {
        const char* name;
        void (AdaptationReplay::*step)();
        double previousX;
        std::vector<double> normals;
        double x, y;
    };
    const Row rows[] = {
        {"average: 0.8 current + 0.2 previous", &AdaptationReplay::ExponentialAverage, 100, {}, 108, 100},
        {"damping keeps 1 / 1.1 of 10 px", &AdaptationReplay::Damping, 100, {1, 1}, 100 + 10 / 1.1, 100},
        {"damping keeps 1 / 11 of 100 px", &AdaptationReplay::Damping, 10, {1, 1}, 10 + 100 / 11.0, 100},
        {"damping with N = 0 keeps the step", &AdaptationReplay::Damping, 10, {0, 0}, 110, 100},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ReplayFixture f;
        f.normals = test::ScriptedNormals(row.normals);
        f.replay.setReplayConstants();
        f.state.adaptation.Current = PathPoint{110, 100};
        f.state.adaptation.PreviousX = row.previousX;
        f.state.adaptation.PreviousY = 100;
        (f.replay.*row.step)();
        EXPECT_NEAR(f.state.effectivePointer.x, row.x, 1e-12);
        EXPECT_NEAR(f.state.effectivePointer.y, row.y, 1e-12);
    }
}

TEST(SimulateAdaptation, GravityWellCapturesOnTheTarget) {
    // A straight horizontal path through the centre (320, 320) of the chosen
    // target; the capture radius is round(sqrt(40^2 + 40^2)) = 57.
    ReplayFixture f;
    f.oneTarget(300, 300, 40, 40);
    f.writeLinePath(100, 200, 320, 2, 0);

    AdaptationOutcome outcome = f.runs.SimulateAdaptation({.gravityWell = true}, PointingDevice::Mouse);

    // Nothing is captured before the 46th point; then the pointer jumps to the
    // centre and the replay ends. L0 = 99 * 2; L1 = 44 * 2 + 32.
    EXPECT_TRUE(outcome.endedInTarget);
    EXPECT_EQ(f.state.adaptation.CaptureRadius, 57);
    EXPECT_EQ(outcome.recordedLength, 198);
    EXPECT_EQ(outcome.adaptedLength, 120);
    EXPECT_EQ(outcome.reduction, 39);
    EXPECT_EQ(f.state.adaptation.AdaptedPath[46], (PathPoint{320, 320}));
    EXPECT_EQ(f.state.adaptation.AdaptedPath[45], (PathPoint{288, 320}));
    EXPECT_EQ(f.report.messages, std::vector<std::string>{"Reduction in Distance moved  39%"});
    EXPECT_EQ(f.report.resultText, " Reduction in Distance moved due to  Gravity Well is  39%");
    EXPECT_EQ(f.canvas.calls[0], "width 3");
    EXPECT_EQ(f.canvas.calls[1], "fore 0,255,25");
    EXPECT_EQ(f.canvas.starting("dot ").size(), 46u);
}

TEST(SimulateAdaptation, WithoutCaptureTheAdaptedPathIsTheRecordedOneDelayed) {
    // Fewer than 46 points: the gravity well never captures and every step
    // shows the recorded point, also when the average ran before it. The path
    // passes within the capture radius but never enters the target.
    for (AdaptationChoices choices : {AdaptationChoices{.gravityWell = true},
                                      AdaptationChoices{.gravityWell = true, .expAvg = true}}) {
        ReplayFixture f;
        f.oneTarget(300, 300, 40, 40);
        f.writeLinePath(40, 200, 370, 3, 0);  // passes 50 px below the centre
        AdaptationOutcome outcome = f.runs.SimulateAdaptation(choices, PointingDevice::Touch);
        EXPECT_FALSE(outcome.endedInTarget);
        const auto& adapted = f.state.adaptation.AdaptedPath;
        for (int i = 1; i < 40; ++i) EXPECT_EQ(adapted[i], f.recorded()[i - 1]) << i;
        EXPECT_EQ(f.canvas.calls[0], "width 6");
        EXPECT_EQ(outcome.reduction, 2);  // L0 = 117, L1 = 114
    }
}

TEST(SimulateAdaptation, FirstReplayStartsFromTheCornerAndLaterOnesCarryOn) {
    ReplayFixture f;
    const std::vector<std::string> path = {" 100, 100", " 110, 100", " 120, 100"};
    f.writePath(path);
    // First replay: the first step averages (100, 100) with (0, 0).
    AdaptationOutcome first = f.runs.SimulateAdaptation({.expAvg = true}, PointingDevice::Mouse);
    EXPECT_EQ(first.recordedLength, 20);
    EXPECT_EQ(first.adaptedLength, 62);  // 28.28 -> 28, + 34.41 -> 62
    EXPECT_EQ(first.reduction, -210);
    EXPECT_EQ(f.report.messages, std::vector<std::string>{"Reduction in Distance moved -210%"});
    EXPECT_EQ(f.report.resultText, " Reduction in Distance moved due to Exponential Average is -210%");

    // The next replay starts from the last point the first one took (110, 100).
    f.writePath(path);
    AdaptationOutcome second = f.runs.SimulateAdaptation({.expAvg = true}, PointingDevice::Mouse);
    EXPECT_EQ(second.adaptedLength, 8);
    EXPECT_EQ(second.reduction, 60);
}

TEST(SimulateAdaptation, LabelAndTheTextForNoDistance) {
    struct Row {
        AdaptationChoices choices;
        const char* label;
    };
    const Row rows[] = {
        {{.expAvg = true}, "Exponential Average"},
        {{.damping = true}, " Damping"},
        {{.gravityWell = true, .damping = true}, " Damping Gravity Well"},
        {{.gravityWell = true, .expAvg = true, .damping = true}, "Exponential Average Damping Gravity Well"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        ReplayFixture f;
        f.writePath({" 640, 400"});  // a single point: nothing moved
        f.report.setResultText("Approximate Movement Time:  10 msec.");
        AdaptationOutcome outcome = f.runs.SimulateAdaptation(row.choices, PointingDevice::Mouse);
        EXPECT_EQ(outcome.label, row.label);
        EXPECT_FALSE(outcome.reduction);
        EXPECT_TRUE(f.report.messages.empty());
        EXPECT_EQ(f.report.resultText, std::string("Approximate Movement Time:  10 msec. Reduction in Distance moved due to ") +
                                           row.label + " is 0%");
    }
}

TEST(SimulateAdaptation, MissingPathFileReportsNoDistance) {
    ReplayFixture f;
    AdaptationOutcome outcome = f.runs.SimulateAdaptation({.damping = true}, PointingDevice::Mouse);
    EXPECT_EQ(outcome.recordedLength, 0);
    EXPECT_EQ(f.report.resultText, " Reduction in Distance moved due to  Damping is 0%");
}

TEST(SimulateAdaptation, InterfaceResetForgetsTheRecordedPathOnly) {
    ReplayFixture f;
    f.writePath({" 100, 100", " 110, 100"});
    f.runs.SimulateAdaptation({.expAvg = true}, PointingDevice::Mouse);
    resetRecordedPath(f.state.adaptation);
    EXPECT_TRUE(f.recorded().empty());
    EXPECT_EQ(f.state.adaptation.ReadPos, 0);
    EXPECT_EQ(f.state.adaptation.First, (PathPoint{0, 0}));
    EXPECT_EQ(f.state.adaptation.Current, (PathPoint{100, 100}));  // carries over
}

}  // namespace
}  // namespace velmora::movra
