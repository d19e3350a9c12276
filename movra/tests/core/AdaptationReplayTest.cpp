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

TEST(SimulateAdaptation, EveryReplayStartsOnItsOwnFirstPoint) {
    // However the previous replay ended (or (0, 0) at program start), the first
    // step averages or damps the first recorded point with itself.
    struct Row {
        const char* name;
        AdaptationChoices choices;
        double adaptedLength;  // A = (100, 100), (100, 100), (108, 100) for the average
        std::int32_t reduction;
    };
    const Row rows[] = {
        {"average", {.expAvg = true}, 8, 60},
        {"damping with N = 1", {.damping = true}, 9, 55},  // 10 / 1.1 = 9.09 -> 9
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ReplayFixture f;
        f.normals = test::ScriptedNormals({}, 1);
        const std::vector<std::string> path = {" 100, 100", " 110, 100", " 120, 100"};
        for (PathPoint before : {PathPoint{0, 0}, PathPoint{900, 700}}) {
            f.state.adaptation.Current = before;
            f.state.adaptation.PreviousX = before.x;
            f.state.adaptation.PreviousY = before.y;
            f.report = RecordedReport{};
            f.writePath(path);
            AdaptationOutcome outcome = f.runs.SimulateAdaptation(row.choices, PointingDevice::Mouse);
            EXPECT_EQ(outcome.recordedLength, 20);
            EXPECT_EQ(outcome.adaptedLength, row.adaptedLength);
            EXPECT_EQ(outcome.reduction, row.reduction);
            EXPECT_EQ(f.state.adaptation.AdaptedPath[1], (PathPoint{100, 100}));
            EXPECT_EQ(f.report.messages,
                      std::vector<std::string>{"Reduction in Distance moved " + numberText(row.reduction) + "%"});
        }
    }
}

// Double-clicks of one program with a real random source, as the window runs
// them one after another.
struct SeededProgram {
    SeededProgram(std::uint64_t seed, double gs, std::int16_t tremor) : source(RandomSource::reproducible(seed)) {
        user.GS = gs;
        user.ROMW = 62;
        user.Tremor = tremor;
        layout.ScreenWidth = 1280;
        layout.ScreenHeight = 800;
        layout.TargetList[0] = LayoutTarget{60, 104, 200, 48};
        layout.TargetList[1] = LayoutTarget{1020, 380, 40, 40};
        layout.TargetList[2] = LayoutTarget{300, 700, 130, 40};
        layout.TargetCount = 3;
        layout.MinTargetWidth = 40;
        layout.MinTargetHeight = 40;
    }
    PointerRuns::DoubleClickOutcome doubleClickOn(int row, PointingDevice device, AdaptationChoices choices) {
        const LayoutTarget& t = layout.TargetList[static_cast<std::size_t>(row)];
        const double x = t.left + t.width / 2, y = t.top + t.height / 2;
        state.runPoints.point[1] = PixelPoint{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)};
        chooseTarget(state, layout, x, y);
        report = RecordedReport{};
        return runs.doubleClick(device, choices);
    }

    RandomSource source;
    NormalDeviate normal{source};
    UserValues user;
    LayoutState layout;
    PointerState state;
    NullCanvas canvas;
    RecordedReport report;
    velmora::test::TempDir dir;
    OutputFiles files{dir.path().string()};
    PointerRuns runs{user, layout, state, normal, canvas, report, files};
};

TEST(SimulateAdaptation, AverageAloneNeverLengthensAPath) {
    // Each output mixes two neighbouring recorded points, so the adapted path
    // cuts corners of the recorded one and can only be shorter; the texts keep
    // their form.
    const PointingDevice devices[] = {PointingDevice::Mouse, PointingDevice::TrackBall, PointingDevice::Touch,
                                      PointingDevice::Stylus};
    const std::pair<double, std::int16_t> users[] = {{16, 200}, {8, 800}};
    int replays = 0;
    for (PointingDevice device : devices) {
        for (auto [gs, tremor] : users) {
            for (std::uint64_t seed = 1; seed <= 12; ++seed) {
                SeededProgram program(seed, gs, tremor);
                for (int row : {0, 1, 2, 1}) {
                    auto outcome = program.doubleClickOn(row, device, {.expAvg = true});
                    SCOPED_TRACE("device " + std::to_string(static_cast<int>(device)) + " GS " + decimalText(gs) +
                                 " seed " + std::to_string(seed) + " target " + std::to_string(row));
                    ASSERT_TRUE(outcome.adaptation);
                    const AdaptationOutcome& replay = *outcome.adaptation;
                    EXPECT_LE(replay.adaptedLength, replay.recordedLength);
                    const std::string& text = program.report.resultText;
                    if (!replay.reduction) {
                        EXPECT_TRUE(text.ends_with(" Reduction in Distance moved due to Exponential Average is 0%"))
                            << text;
                        continue;
                    }
                    ++replays;
                    EXPECT_GE(*replay.reduction, 0);
                    const std::string percent = numberText(*replay.reduction) + "%";
                    EXPECT_EQ(program.report.messages.back(), "Reduction in Distance moved " + percent);
                    EXPECT_TRUE(text.ends_with(" Reduction in Distance moved due to Exponential Average is " + percent))
                        << text;
                    if (outcome.run.movementTime) {
                        EXPECT_TRUE(text.starts_with("Approximate Movement Time: " +
                                                     numberText(*outcome.run.movementTime) + " msec. Reduction"))
                            << text;
                    }
                }
            }
        }
    }
    EXPECT_GT(replays, 300);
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
