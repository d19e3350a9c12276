// The mouse and trackball runs: sub-movement counts, the three phases, the
// lines they write, what they draw, and the field contour.

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "RunTestSupport.h"

namespace velmora::movra {
namespace {

using test::RunFixture;

// Normal deviates that make the mouse counts come out as n1, n2, n3 for grip
// strength gs (count = base + 0.5 N scale).
std::vector<double> mouseCountDeviates(double gs, double n1, double n2, double n3) {
    double ln = std::log(gs);
    auto deviate = [](double target, double base, double scale) { return (target - base) / (0.5 * scale); };
    return {deviate(n1, 3.9479101 - 0.8392953 * ln, 2.2935448 * std::exp(-0.02039156 * gs)),
            deviate(n2, 3.0495448 * std::exp(-0.039960363 * gs), 14.821641 * std::exp(-0.147 * gs)),
            deviate(n3, 11.061524 - 2.4971942 * ln, 5.73 - 1.23 * ln)};
}

// A count of exactly 1.0 must not come out a hair below it.
constexpr double kOne = 1.0 + 1e-12;

std::vector<std::string> repeated(std::size_t count, const std::string& line) {
    return std::vector<std::string>(count, line);
}

std::vector<std::string> concat(std::vector<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The path of the pinned run below: the start point; two travel sub-movements
// (three intermediate points and the end point each); one homing sub-movement
// (ten intermediate points; its end point is not written by the mouse run).
// The first end point is 1040 + 12 / 2.2 summed over 100 samples and divided by
// 100, which lands just below ...54545 in the last place.
const std::vector<std::string> kPinnedRunLines = concat({
    {" 640, 400"},
    {" 775, 400", " 865, 400", " 925, 400", " 1045.45454545454, 400"},
    {" 1047, 400", " 1048, 400", " 1049, 400", " 1050.90909090909, 400"},
    {" 1049, 400", " 1048, 400", " 1047, 400", " 1046, 400", " 1045, 400", " 1044, 400"},
    repeated(4, " 1043, 400"),
});

TEST(MouseRun, CountsFromTheGripStrengthRegressions) {
    struct Row {
        const char* name;
        double gs;
        std::vector<double> normals;
        std::array<double, 3> counts;
    };
    const Row rows[] = {
        {"N = 0: the regressions' means", 33.88, {}, {0.99122, 0.78752, 2.26435}},
        // No logarithm of a negative grip strength: n1 and n3 stay 0 and draw no
        // N, so the first N goes to n2.
        {"negative grip strength", -5, {0.7}, {0, 14.54258, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RunFixture f;
        f.user.GS = row.gs;
        f.moveTo(1040, 400);
        f.normals = test::ScriptedNormals(row.normals);
        RunOutcome outcome = f.runs.cmdPath_Click();
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(outcome.counts[k], row.counts[k], 1e-5);
    }
}

TEST(MouseRun, PinnedCountsWriteTheExactPathAndLog) {
    RunFixture f;
    f.moveTo(1040, 400);
    f.normals = test::ScriptedNormals(mouseCountDeviates(33.88, 0.5, 2.2, kOne));

    RunOutcome outcome = f.runs.cmdPath_Click();

    EXPECT_NEAR(outcome.counts[0], 0.5, 1e-9);
    EXPECT_NEAR(outcome.counts[1], 2.2, 1e-9);
    EXPECT_FALSE(outcome.straightLine);
    EXPECT_EQ(f.pathLines(), kPinnedRunLines);
    std::vector<std::string> header = {std::string(40, '*'), "Start of Mouse Emulator", "Source:  640, 400",
                                       "Destination:  1040, 400", "Date & Time: 2026-12-12 14:00:00"};
    EXPECT_EQ(f.logLines(), concat({header, kPinnedRunLines}));

    // Start and target dots first; the end leaves the foreground red.
    const auto& calls = f.canvas.calls;
    ASSERT_GE(calls.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 4),
              (std::vector<std::string>{"width 8", "dot 640,400", "width 10", "dot 1040,400"}));
    EXPECT_EQ(std::vector<std::string>(calls.end() - 5, calls.end()),
              (std::vector<std::string>{"width 3", "dot 1040,400", "width 3", "fore 20,20,20", "fore 255,0,0"}));
    // The first travel sub-movement: three segments in path colours (u = 0.5
    // gives red 130, blue 235), the last one to its end point, then its dot.
    std::vector<std::string> travel = {"width 2",
                                       "line 640,400 775,400 130,10,235",
                                       "line 775,400 865,400 130,10,235",
                                       "line 865,400 925,400 130,10,235",
                                       "line 925,400 1045.45454545454,400 130,10,235",
                                       "width 4",
                                       "dot 1045.45454545454,400"};
    EXPECT_EQ(std::vector<std::string>(calls.begin() + 4, calls.begin() + 11), travel);

    // 400 px to a 32 x 32 target with ROMW 59: ln(400 / 45.25 + 1) / 1.0 s.
    EXPECT_EQ(f.report.messages, std::vector<std::string>{"Approximate Movement Time:  2286 msec."});
    EXPECT_EQ(f.report.resultText, "Approximate Movement Time:  2286 msec.");
    EXPECT_EQ(outcome.movementTime, 2286);
    EXPECT_EQ(f.state.simulation.FieldGrid[32][20], 1.0);  // start cell
    EXPECT_EQ(f.state.simulation.FieldGrid[52][20], 1.0);  // target cell
    EXPECT_EQ(f.state.simulation.PathDistance, 400);
}

TEST(MouseRun, StraightLineWhenAllCountsAreBelowOne) {
    RunFixture f;
    f.moveTo(1040, 400);
    f.normals = test::ScriptedNormals(mouseCountDeviates(33.88, 0.5, 0.99, 0.2));

    RunOutcome outcome = f.runs.cmdPath_Click();

    EXPECT_TRUE(outcome.straightLine);
    EXPECT_EQ(f.canvas.calls, (std::vector<std::string>{"width 8", "dot 640,400", "width 10", "dot 1040,400",
                                                        "width 3", "line 640,400 1040,400 130,10,235"}));
    EXPECT_EQ(f.pathLines(), std::vector<std::string>{" 640, 400"});
    ASSERT_EQ(f.logLines().size(), 6u);
    EXPECT_EQ(f.logLines()[5], " 640, 400");
    EXPECT_TRUE(f.report.messages.empty());
    EXPECT_EQ(f.report.resultText, "");
    EXPECT_FALSE(outcome.movementTime);
}

TEST(MouseRun, ZeroGripStrengthBecomesTwoAndNamesTheLog) {
    RunFixture f;
    f.user.GS = 0;
    f.moveTo(1040, 400);
    f.normals = test::ScriptedNormals(mouseCountDeviates(2, 0.5, 0.5, 0.5));

    f.runs.cmdPath_Click();

    EXPECT_EQ(f.user.GS, 2);
    EXPECT_TRUE(fileExists(f.dir.file("CriticalTasks_2.txt")));
    EXPECT_EQ(f.logLines().size(), 6u);
}

TEST(MouseRun, OnlyATremorAboveFiveHundredMultipliesTheCounts) {
    struct Row {
        std::int16_t tremor;
        std::array<double, 3> counts;
        bool straight;
    };
    for (const Row& row : {Row{500, {0.5, 0.2, 0.3}, true}, Row{501, {1.0, 2.0, 3.0}, false}}) {
        SCOPED_TRACE(row.tremor);
        RunFixture f;
        f.user.Tremor = row.tremor;
        f.moveTo(1040, 400);
        f.normals = test::ScriptedNormals(mouseCountDeviates(33.88, 0.5, 0.2, 0.3));
        RunOutcome outcome = f.runs.cmdPath_Click();
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(outcome.counts[k], row.counts[k], 1e-9);
        EXPECT_EQ(outcome.straightLine, row.straight);
    }
}

TEST(MouseRun, DirectionOfTheSamples) {
    // One travel sub-movement with N = 0: step 0.03 D = 9 px from the target in
    // the direction of the law.
    struct Row {
        const char* name;
        PixelPoint destination;
        double endX;
        std::int32_t endY;
    };
    const Row rows[] = {
        // Target straight above the start: 1.57 rad for every sample.
        {"same x", {640, 100}, 640 + 9 * std::cos(1.57), 109},
        // One pixel to the side: the one-argument arctangent of the slope.
        {"next to it", {641, 100}, 641 + 9 * std::cos(std::atan(-300.0)), 91},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RunFixture f;
        f.moveTo(row.destination.x, row.destination.y);
        f.normals = test::ScriptedNormals(mouseCountDeviates(33.88, 0.5, kOne, 0.5));
        f.runs.cmdPath_Click();
        EXPECT_NEAR(f.state.simulation.CursorX, row.endX, 1e-9);
        EXPECT_EQ(f.state.simulation.CursorY, row.endY);
    }
}

TEST(MouseRun, DirectionThatCannotBeComputedKeepsItsLastValue) {
    // The first homing sub-movement (step 0) lands exactly on the target; in the
    // second the pointer's x equals the target's, so no sample can compute its
    // direction (and draws no N for it): every sample keeps the direction of the
    // first sub-movement, atan(300 / 400), and only the step's N is drawn.
    RunFixture f;
    f.moveTo(1040, 700);
    f.normals = test::ScriptedNormals(mouseCountDeviates(33.88, 0.5, 0.5, 2.0 + 1e-12));
    f.normals.append(200, 0.0);  // first homing: direction and step per sample
    f.normals.append(100, 1.0);  // second homing: step 0.1 D N = 50 per sample

    f.runs.cmdPath_Click();

    EXPECT_NEAR(f.state.simulation.CursorX, 1080, 1e-9);
    EXPECT_EQ(f.state.simulation.CursorY, 730);
    EXPECT_EQ(f.normals.draws(), 3u + 200u + 100u);
}

TEST(MouseRun, StartPhaseHoldsEndPointsNearTheStart) {
    // One start sub-movement with u = 0 (step 0.9 D) and direction N = 0; the
    // hold draws N = 0.5 when it replaces a coordinate.
    struct Row {
        const char* name;
        PixelPoint destination;
        double x;
        std::int32_t y;
    };
    const Row rows[] = {
        {"exactly 40 px away stays", {240, 400}, 600, 400},
        {"41 px away is drawn again", {230, 400}, 640 + 40 * 0.5, 400},
        {"y far away is drawn again", {640, 800}, 640 + 360 * std::cos(1.57), 420},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RunFixture f;
        f.uniformsAlways(0.0f);
        f.moveTo(row.destination.x, row.destination.y);
        f.normals = test::ScriptedNormals(mouseCountDeviates(33.88, kOne, 0.5, 0.5));
        f.normals.append(100, 0.0);
        f.normals.append(0.5);
        f.runs.cmdPath_Click();
        EXPECT_NEAR(f.state.simulation.CursorX, row.x, 1e-9);
        EXPECT_EQ(f.state.simulation.CursorY, row.y);
        // Start point, ten intermediate points, the end point.
        EXPECT_EQ(f.pathLines().size(), 12u);
        // The last segment of a start sub-movement has the start-end colour.
        auto lines = f.canvas.starting("line ");
        ASSERT_EQ(lines.size(), 11u);
        EXPECT_TRUE(lines.back().ends_with(" 220,10,120")) << lines.back();
    }
}

TEST(MouseRun, MovementTimeThatCannotBeShownShowsNothing) {
    // ROMW -40.9 gives an index of performance of 0.001: the time does not fit
    // 16 bits, so neither the message nor txtResult appear.
    RunFixture f;
    f.user.ROMW = -40.9;
    f.moveTo(1040, 400);
    f.normals = test::ScriptedNormals(mouseCountDeviates(33.88, 0.5, kOne, 0.5));
    f.report.setResultText("before");
    RunOutcome outcome = f.runs.cmdPath_Click();
    EXPECT_FALSE(outcome.movementTime);
    EXPECT_TRUE(f.report.messages.empty());
    EXPECT_EQ(f.report.resultText, "before");
}

TEST(TrackballRun, DiffersFromTheMouseRunWhereItsLawsDo) {
    RunFixture f;
    f.moveTo(1040, 400);
    // n1 = 2 u = 0.5 (first uniform draw), then u = 0.5 for everything else.
    f.source = velmora::test::ScriptedSource{0.25f};
    f.source.setCycle(false);
    for (int k = 0; k < 10000; ++k) f.source.push(0.5f);
    // n2 from the mouse regression; n3 = 4.57 - 0.042 ROMW + 1.5 N = 1.0.
    double n2 = mouseCountDeviates(33.88, 0.5, 2.2, kOne)[1];
    f.normals = test::ScriptedNormals({n2, (kOne - (4.57 - 0.042 * 59)) / 1.5});

    RunOutcome outcome = f.runs.cmdPathTB_Click();

    EXPECT_NEAR(outcome.counts[0], 0.5, 1e-7);
    EXPECT_NEAR(outcome.counts[2], 1.0, 1e-9);
    // The same path as the mouse, and the homing end point is written too.
    auto expected = kPinnedRunLines;
    expected.push_back(" 1040, 400");
    EXPECT_EQ(f.pathLines(), expected);
    EXPECT_EQ(f.logLines().size(), 5 + expected.size());
    EXPECT_EQ(f.logLines()[1], "Start of Mouse Emulator");

    // The contour is drawn in grey between the grey and the red foreground.
    const auto& calls = f.canvas.calls;
    auto grey = std::find(calls.begin(), calls.end(), "fore 20,20,20");
    ASSERT_NE(grey, calls.end());
    ASSERT_EQ(calls.back(), "fore 255,0,0");
    std::vector<std::string> contour(grey + 1, calls.end() - 1);
    EXPECT_FALSE(contour.empty());
    for (const auto& call : contour) EXPECT_TRUE(call.starts_with("line ") && std::count(call.begin(), call.end(), ' ') == 2) << call;

    // Trackball index: 0.57 log10 GS + 0.01 ROMW - 0.3.
    EXPECT_EQ(f.report.messages, std::vector<std::string>{"Approximate Movement Time:  1967 msec."});
}

TEST(TrackballRun, StraightLineDrawsNoContour) {
    RunFixture f;
    f.moveTo(1040, 400);
    f.uniformsAlways(0.25f);  // n1 = 0.5
    double n2 = mouseCountDeviates(33.88, 0.5, 0.5, 0.5)[1];
    f.normals = test::ScriptedNormals({n2, (0.5 - (4.57 - 0.042 * 59)) / 1.5});
    RunOutcome outcome = f.runs.cmdPathTB_Click();
    EXPECT_TRUE(outcome.straightLine);
    EXPECT_EQ(f.canvas.starting("line ").size(), 1u);
    EXPECT_TRUE(f.canvas.starting("fore ").empty());
}

// ---------------------------------------------------------------------------
// Field contour

using Segment = std::pair<std::string, std::string>;

std::set<Segment> segmentsOf(const test::RecordingCanvas& canvas) {
    std::set<Segment> segments;
    for (const auto& call : canvas.starting("line ")) {
        auto first = call.find(' ');
        auto second = call.find(' ', first + 1);
        std::string a = call.substr(first + 1, second - first - 1);
        std::string b = call.substr(second + 1);
        segments.insert(a < b ? Segment{a, b} : Segment{b, a});
    }
    return segments;
}

Segment seg(const std::string& a, const std::string& b) { return a < b ? Segment{a, b} : Segment{b, a}; }

TEST(FieldContour, SinglePointGivesADiamond) {
    SimulationState sim;
    sim.FieldGrid[5][5] = 0.5;
    test::RecordingCanvas canvas;
    DrawFieldContour(sim, canvas, 0.01);
    EXPECT_EQ(segmentsOf(canvas), (std::set<Segment>{seg("90,100", "100,90"), seg("100,90", "110,100"),
                                                     seg("90,100", "100,110"), seg("100,110", "110,100")}));
    EXPECT_EQ(canvas.calls.size(), 4u);  // lines only, in the current width and colour
}

TEST(FieldContour, BlockOfFourGivesAnOctagon) {
    SimulationState sim;
    for (int c : {5, 6})
        for (int r : {5, 6}) sim.FieldGrid[c][r] = 1;
    test::RecordingCanvas canvas;
    DrawFieldContour(sim, canvas, 0.01);
    EXPECT_EQ(segmentsOf(canvas),
              (std::set<Segment>{seg("90,100", "100,90"), seg("100,90", "120,90"), seg("120,90", "130,100"),
                                 seg("130,100", "130,120"), seg("130,120", "120,130"), seg("120,130", "100,130"),
                                 seg("100,130", "90,120"), seg("90,120", "90,100")}));
}

TEST(FieldContour, ThreeInsideAndSaddleCells) {
    // Cell (5, 6) has corners A (5,5), B (6,5), C (5,6), D (6,6).
    struct Row {
        const char* name;
        std::vector<std::pair<int, int>> inside;
        std::vector<Segment> cellSegments;
    };
    const Row rows[] = {
        {"A, B, C: M-R", {{5, 5}, {6, 5}, {5, 6}}, {seg("110,120", "120,110")}},
        {"A, D: L-T and M-R", {{5, 5}, {6, 6}}, {seg("100,110", "110,100"), seg("110,120", "120,110")}},
        {"B, C: T-R and L-M", {{6, 5}, {5, 6}}, {seg("110,100", "120,110"), seg("100,110", "110,120")}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SimulationState sim;
        for (auto [c, r] : row.inside) sim.FieldGrid[c][r] = 1;
        test::RecordingCanvas canvas;
        DrawFieldContour(sim, canvas, 0.01);
        auto segments = segmentsOf(canvas);
        for (const Segment& s : row.cellSegments) EXPECT_TRUE(segments.count(s)) << s.first << " " << s.second;
    }
}

TEST(FieldContour, PointsThatNeverTakePart) {
    struct Row {
        const char* name;
        int column, row;
        double value;
    };
    const Row rows[] = {
        {"value equal to the level is outside", 5, 5, 0.01},
        {"column 92", 92, 5, 1},
        {"row 71", 5, 71, 1},
        {"column 100, row 100", 100, 100, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SimulationState sim;
        sim.FieldGrid[row.column][row.row] = row.value;
        test::RecordingCanvas canvas;
        DrawFieldContour(sim, canvas, 0.01);
        EXPECT_TRUE(canvas.calls.empty());
    }
}

}  // namespace
}  // namespace velmora::movra
