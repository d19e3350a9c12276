// velmora batch on the shipped sample study: the same files as the engine,
// whatever the number of worker threads.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "audrin/core/BatchEngine.h"
#include "cli/tests/RunVelmora.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

const std::string kAudrinData = sourceDataFile("audrin");
const std::string kBands = sourceDataFile("audrin/samples/Study/BandLevels.txt");

// Every file of a folder by name, with its bytes.
std::map<std::string, std::string> filesIn(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder))
        files[entry.path().filename().string()] = readFileBytes(entry.path().string());
    return files;
}

class BatchCommand : public ::testing::Test {
protected:
    void SetUp() override {
        // The plan "Choose Folder" builds for the two participants of the study.
        audrin::BatchEngine planner(kAudrinData);
        planner.setPlanPath(plan);
        planner.Participants = 2;
        planner.chooseFolder(sourceDataFile("audrin/samples/Study/Study.txt"));
    }

    std::string folder(const std::string& name) const {
        fs::create_directories(dir.path() / name);
        return (dir.path() / name).string();
    }

    TempDir dir;
    std::string plan = dir.file("Simulation.txt");
};

TEST_F(BatchCommand, EachModeGivesTheEngineFilesOnOneAndTwoThreads) {
    using Run = std::function<audrin::BatchSummary(audrin::BatchEngine&)>;
    const struct {
        const char* name;
        std::vector<std::string> mode;
        Run direct;
        std::size_t files;
    } cases[] = {
        {"all", {"--all"}, [](audrin::BatchEngine& b) { return b.runSimulationAll(kBands); }, 24},
        {"specific", {"--specific"}, [](audrin::BatchEngine& b) { return b.runSpecific(kBands); }, 12},
        {"participant", {"--participant", "2"}, [](audrin::BatchEngine& b) { return b.runParticipant(kBands, "2"); },
         6},
        {"noise", {"--noise", "2"},
         [](audrin::BatchEngine& b) {
             b.Participants = 2;
             return b.simulateNoise(kBands);
         },
         4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        audrin::BatchEngine engine(kAudrinData);
        engine.setPlanPath(plan);
        engine.jobs = 1;
        engine.outputFolder = folder(std::string(c.name) + "-engine");
        c.direct(engine);
        const auto expected = filesIn(engine.outputFolder);
        EXPECT_EQ(expected.size(), c.files);

        for (const char* jobs : {"1", "2"}) {
            const std::string out = folder(std::string(c.name) + "-" + jobs);
            std::vector<std::string> args{"batch", "--plan", plan, "--bands", kBands, "--jobs", jobs,
                                          "--out", out, "--data", kAudrinData};
            args.insert(args.end(), c.mode.begin(), c.mode.end());
            ProcessResult r = runVelmora(args);
            ASSERT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.err, "");
            EXPECT_TRUE(filesIn(out) == expected) << "jobs " << jobs;
        }
    }
}

TEST_F(BatchCommand, BadInputStopsBeforeAnyTrialIsWritten) {
    const std::string shortLine = dir.write("short.txt", "10,10,9,8,7,6,5,0,10,10,9,9,8,7,6\r\n9,8,7\r\n");
    const std::string word = dir.write("word.txt", "10,10,9,8,7,6,5,0,10,10,loud,9,8,7,6\r\n");
    const struct {
        const char* name;
        std::vector<std::string> args;
        const char* mentions;
    } cases[] = {
        {"line with too few fields", {"--bands", shortLine, "--plan", plan}, "line 2"},
        {"field that is not a number", {"--bands", word, "--plan", plan}, "loud"},
        {"missing band file", {"--bands", dir.file("none.txt"), "--plan", plan}, "none.txt"},
        {"missing plan", {"--bands", kBands, "--plan", dir.file("none.txt")}, "none.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = folder(std::string("bad-") + c.name);
        std::vector<std::string> args{"batch", "--out", out};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ProcessResult r = runVelmora(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(lineCount(r.err), 1) << r.err;
        EXPECT_NE(r.err.find(c.mentions), std::string::npos) << r.err;
        EXPECT_TRUE(filesIn(out).empty());
    }
}

// A second run into the same folder writes nothing and names the first result
// it would replace, unless --overwrite; --match-level reaches the engine.
TEST_F(BatchCommand, ResultsOfAnEarlierRunAreReplacedOnlyWithOverwrite) {
    const std::string out = folder("study");
    const std::vector<std::string> run{"batch", "--plan", plan, "--bands", kBands, "--out", out, "--data", kAudrinData,
                                       "--participant", "2"};
    ProcessResult first = runVelmora(run);
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_EQ(filesIn(out).size(), 6u);
    writeFileAtomically(out + "/2_1_True.wav", "a finished study");
    const auto before = filesIn(out);

    ProcessResult again = runVelmora(run);
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(lineCount(again.err), 1) << again.err;
    EXPECT_NE(again.err.find("2_1_True.wav\" exists already"), std::string::npos) << again.err;
    EXPECT_NE(again.err.find("--overwrite"), std::string::npos) << again.err;
    EXPECT_TRUE(filesIn(out) == before);

    std::vector<std::string> replace = run;
    replace.insert(replace.end(), {"--overwrite", "--match-level"});
    ProcessResult replaced = runVelmora(replace);
    ASSERT_EQ(replaced.status, 0) << replaced.err;
    audrin::BatchEngine engine(kAudrinData);
    engine.setPlanPath(plan);
    engine.matchLevel = true;
    engine.outputFolder = folder("engine");
    engine.runParticipant(kBands, "2");
    EXPECT_TRUE(filesIn(out) == filesIn(engine.outputFolder));
}

}  // namespace
}  // namespace velmora::test
