// The files the runs leave beside the program, and the double-click sequence
// that empties the path files after a run and its replay.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RunTestSupport.h"

namespace velmora::movra {
namespace {

using test::RunFixture;

TEST(OutputFiles, CriticalTaskLogIsNamedAfterTheGripStrength) {
    struct Row {
        double gs;
        const char* name;
    };
    const Row rows[] = {
        {33.88, "CriticalTasks_33.88.txt"},
        {27.384615384615383, "CriticalTasks_27.3846153846154.txt"},
        {2, "CriticalTasks_2.txt"},
        {0.5, "CriticalTasks_.5.txt"},
    };
    OutputFiles files("/data/Movra");
    for (const Row& row : rows) EXPECT_EQ(files.criticalTaskLog(row.gs), std::string("/data/Movra/") + row.name);
    EXPECT_EQ(files.fileBeside("\\Path.txt"), "/data/Movra/Path.txt");
    EXPECT_EQ(files.fileBeside("/Path_1.txt"), "/data/Movra/Path_1.txt");
}

TEST(OutputFiles, AppendsLinesAndEmptiesThePathFiles) {
    velmora::test::TempDir dir;
    OutputFiles files(dir.path().string());
    files.writedata(" 640, 400", "Path.txt");
    files.writedata(" 641, 401", "Path.txt");
    files.LogCriticalTask(33.88, "Start of Mouse Emulator");
    EXPECT_EQ(readFileBytes(dir.file("Path.txt")), " 640, 400\r\n 641, 401\r\n");
    EXPECT_EQ(readLines(dir.file("CriticalTasks_33.88.txt")), std::vector<std::string>{"Start of Mouse Emulator"});

    files.ClearPathFiles();
    EXPECT_EQ(readFileBytes(dir.file("Path.txt")), "");
    EXPECT_EQ(readFileBytes(dir.file("Path_1.txt")), "");
    EXPECT_TRUE(fileExists(dir.file("CriticalTasks_33.88.txt")));  // the log only grows
}

TEST(OutputFiles, EveryLoadAddsTheErrorCountHeader) {
    velmora::test::TempDir dir;
    OutputFiles files(dir.path().string());
    for (int load = 0; load < 3; ++load) files.appendErrorCountHeader();
    const std::string header = "NearMisses:  NotSoNearMisses:  Slips:  AccClicks:  WrongButtonPress:    TotalError";
    EXPECT_EQ(readLines(dir.file("Errors.txt")), std::vector<std::string>(3, header));
}

TEST(OutputFiles, FolderThatCannotBeWrittenLosesLinesAndReportsThem) {
    RunFixture f;
    f.files = OutputFiles(f.dir.file("missing"));
    int failures = 0;
    f.files.setFailureHandler([&](const FileError&) { ++failures; });
    f.moveTo(1040, 400);

    f.runs.SimulateStylus();  // five taps and the final one, each line lost

    EXPECT_EQ(failures, 6);
    EXPECT_EQ(f.report.messages.size(), 1u);  // the run itself goes on
    EXPECT_THROW(f.files.ClearPathFiles(), FileError);
    EXPECT_EQ(failures, 8);  // both path files were tried
}

TEST(DoubleClick, RunsReplaysAndEmptiesThePathFiles) {
    struct Row {
        const char* name;
        AdaptationChoices choices;
        std::string result;
    };
    const Row rows[] = {
        {"no adaptation", {}, "Approximate Movement Time:  1413 msec."},
        {"average", {.expAvg = true},
         "Approximate Movement Time:  1413 msec. Reduction in Distance moved due to Exponential Average is 0%"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RunFixture f;
        f.state.runPoints.point[0] = PixelPoint{1, 1};
        f.state.runPoints.point[1] = PixelPoint{1040, 400};
        f.report.setResultText("earlier run");

        auto outcome = f.runs.doubleClick(PointingDevice::Touch, row.choices);

        EXPECT_EQ(f.state.runPoints.point[0], kScreenCentre);
        EXPECT_EQ(outcome.run.taps, 6);
        EXPECT_EQ(outcome.adaptation.has_value(), row.choices.any());
        EXPECT_EQ(f.report.resultText, row.result);
        EXPECT_EQ(readFileBytes(f.files.pathFile()), "");
        EXPECT_EQ(readFileBytes(f.dir.file("Path_1.txt")), "");
    }
}

}  // namespace
}  // namespace velmora::movra
