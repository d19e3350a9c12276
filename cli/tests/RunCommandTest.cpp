// velmora run: the job file's reading, the shard partition, and whole runs of
// the built command: lines mean what their command lines mean, a bad line
// stops everything, a killed shard resumes to the same outputs, logs merge.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <thread>

#include "cli/jobs/JobFile.h"
#include "cli/jobs/JobLog.h"
#include "cli/tests/RunVelmora.h"
#include "common/testsupport/Fixtures.h"

namespace velmora::test {
namespace {

using namespace velmora::cli;

constexpr double kTwoPi = 6.283185307179586;
const std::string kHeader = "subcommand,input,output,options\n";

std::string readError(const std::string& content) {
    TempDir dir;
    try {
        readJobFile(dir.write("jobs.csv", content));
    } catch (const JobFileError& e) {
        return e.what();
    }
    return "";
}

TEST(JobFile, BadLinesAreNamedByTheirNumber) {
    const struct {
        const char* content;
        const char* expected;
    } cases[] = {
        {"", "holds no header line"},
        {"input,output\noptrel,a.png,b.png\n", "line 1: the header should be"},
        {"# study 7\n\nsubcommand,input,output,options\noptrel,a.png\n", "line 4: it has fewer than three fields"},
        {"subcommand,input,output,options\nbatch,a,b,\n", "line 2: \"batch\" is not one of"},
        {"subcommand,input,output,options\naudrin,,b.wav,\n", "line 2: the input is empty"},
        {"subcommand,input,output,options\naudrin,a.wav,a.wav,\n", "line 2: the output is the input"},
        {"subcommand,input,output,options\naudrin,a.wav,o.wav,\n\nadapt,b.wav,o.wav,\n",
         "line 4: the output \"o.wav\" is named on line 2 too"},
        {"subcommand,input,output,options\noptrel,a.png,b.png,--gaze \"1,2\n", "line 2: a \" quote is left open"},
        {"subcommand,input,output,options\noptrel,\"a.png,b.png,\n", "line 2: a quote is left open"},
    };
    for (const auto& c : cases) {
        const std::string error = readError(c.content);
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.content << "\n-> " << error;
    }
}

TEST(JobFile, LinesBecomeTheCommandLinesTheyStandFor) {
    TempDir dir;
    const std::string path = dir.write(
        "jobs.csv", "# a comment before the header\n"
                    "Subcommand, Input, Output, Options\r\n"
                    "audrin,corpus/s001.flac,out/s001_p07.wav,--profile p07.xml --band 2-4\r\n"
                    "\n"
                    "optrel,\"shots/a, b.png\",out/a.png,--gaze 100,200 --profile 'my profile.xml'\n"
                    "movra,ui.bmp,out/ui.csv,\"--layout ui.txt --target 10,20\"\n"
                    "adapt,in.wav,out/in.wav\n");
    const std::vector<JobLine> lines = readJobFile(path);
    ASSERT_EQ(lines.size(), 4u);
    const std::vector<std::vector<std::string>> expected{
        {"audrin", "corpus/s001.flac", "out/s001_p07.wav", "--profile", "p07.xml", "--band", "2-4"},
        {"optrel", "shots/a, b.png", "out/a.png", "--gaze", "100,200", "--profile", "my profile.xml"},
        {"movra", "--image", "ui.bmp", "--csv", "out/ui.csv", "--layout", "ui.txt", "--target", "10,20"},
        {"adapt", "in.wav", "out/in.wav"},
    };
    for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].arguments(), expected[i]);
    EXPECT_EQ(lines[0].lineNumber, 3);
    EXPECT_EQ(lines[1].lineNumber, 5);
}

TEST(JobFile, ShardsPartitionTheLinesTheSameWayEverywhere) {
    for (int count : {1, 2, 3, 7}) {
        std::vector<int> owners(20, 0);
        for (int index = 1; index <= count; ++index)
            for (std::size_t position = 0; position < owners.size(); ++position)
                if (inShard(position, parseShard(std::to_string(index) + "/" + std::to_string(count)))) {
                    owners[position] += 1;
                    EXPECT_EQ(int(position % std::size_t(count)) + 1, index);
                }
        for (int owned : owners) EXPECT_EQ(owned, 1) << count << " shards";
    }
    for (const char* bad : {"0/4", "5/4", "1/0", "a/b", "3", "", "-1/2", "1/2/3"})
        EXPECT_THROW(parseShard(bad), std::invalid_argument) << bad;
}

TEST(JobLog, ADoneEntryWinsAndACutOffLineIsLeftOut) {
    TempDir dir;
    const std::string first = dir.write("a.csv", "line,status,seconds,message\r\n2,failed,0.100,\"no, such file\"\r\n"
                                                 "3,done,1.000,\r\n4,fai");
    const std::string second = dir.write("b.csv", "line,status,seconds,message\r\n2,done,0.500,\r\n3,failed,0.2,x\r\n");
    const auto a = readJobLog(first);
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0].message, "no, such file");
    const auto joined = joinLogEntries({a, readJobLog(second)});
    EXPECT_EQ(joined.at(2).status, "done");
    EXPECT_EQ(joined.at(3).status, "done");
    EXPECT_EQ(joined.at(3).seconds, "1.000");
    EXPECT_EQ(joined.count(4), 0u);
}

// A folder with a short sound and a job file of runs of every kind.
class RunCommand : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<std::pair<std::int16_t, std::int16_t>> frames;
        for (int i = 0; i < 22050; ++i) {
            const double t = i / 44100.0;
            frames.emplace_back(std::int16_t(8000 * std::sin(kTwoPi * 440 * t) + 3000 * std::sin(kTwoPi * 3100 * t)),
                                std::int16_t(6000 * std::sin(kTwoPi * 1000 * t)));
        }
        dir.write("tone.wav", makeWav16Stereo(frames));
    }

    // `velmora run` with the folder as the current directory.
    ProcessResult run(std::vector<std::string> args) {
        CurrentDirectory here(dir.path());
        args.insert(args.begin(), "run");
        return runVelmora(args);
    }

    std::string bytes(const std::string& relative) { return readFileBytes(dir.file(relative)); }
    bool exists(const std::string& relative) { return fileExists(dir.file(relative)); }

    TempDir dir;
    const std::string picture = sourceDataFile("movra/samples/SampleInterface.bmp");
    const std::string layout = sourceDataFile("movra/samples/SampleInterface.txt");
    const std::string profile = sourceDataFile("common/DemoUser.xml");
};

TEST_F(RunCommand, LinesMeanWhatTheirCommandLinesMean) {
    const std::vector<std::vector<std::string>> commands{
        {"optrel", picture, "out/optrel.png", "--seed", "5", "--blur", "4", "--colour", "deuteranopia", "--gaze",
         "300,200"},
        {"audrin", "tone.wav", "out/audrin.wav", "--path", "sensorineural", "--severity", "6", "--smear"},
        {"adapt", "tone.wav", "out/adapt.wav", "--match-level"},
        {"audrin", "tone.wav", "out/profile.wav", "--profile", profile},
        {"movra", picture, "out/movra.csv", "--layout", layout, "--target", "500,330", "--runs", "3", "--seed", "9",
         "--adapt", "expavg"},
    };
    std::string jobs = kHeader;
    for (const auto& c : commands) {
        jobs += c[0] + "," + csvField(c[1]) + "," + c[2] + ",";
        for (std::size_t i = 3; i < c.size(); ++i) jobs += "'" + c[i] + "' ";
        jobs += "\n";
    }
    dir.write("jobs.csv", jobs);

    for (const char* shard : {"1/2", "2/2"}) {
        const ProcessResult r = run({"jobs.csv", "--shard", shard, "--jobs", "2"});
        ASSERT_EQ(r.status, 0) << r.err;
    }
    ASSERT_TRUE(exists("out/jobs.shard-1-of-2.log.csv"));
    ASSERT_TRUE(exists("out/jobs.shard-2-of-2.log.csv"));
    EXPECT_EQ(readJobLog(dir.file("out/jobs.shard-1-of-2.log.csv")).size(), 3u);  // lines 2, 4, 6

    CurrentDirectory here(dir.path());
    for (const auto& c : commands) {
        std::vector<std::string> args = c;
        const std::string direct = "direct-" + std::filesystem::path(c[2]).filename().string();
        if (c[0] == "movra") {
            args = {"movra", "--image", c[1], "--csv", direct};
            args.insert(args.end(), c.begin() + 3, c.end());
        } else {
            args[2] = direct;
        }
        const ProcessResult r = runVelmora(args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(bytes(c[2]), bytes(direct)) << c[0] << " " << c[2];
    }
}

TEST_F(RunCommand, ABadLineStopsTheRunBeforeAnythingIsWritten) {
    dir.write("jobs.csv", kHeader + "adapt,tone.wav,out/a.wav,\noptrel,tone.wav,out/b.png,--blur 500\n"
                                    "audrin,tone.wav,out/c.wav,--frobnicate\n");
    EXPECT_EQ(run({"missing.csv"}).status, 1);
    const ProcessResult r = run({"jobs.csv"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("line 3: optrel: --blur"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("line 4: audrin:"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir.file("out")));
}

TEST_F(RunCommand, AFailedLineIsLoggedAndListedWhenTheLogsAreMerged) {
    dir.write("jobs.csv", kHeader + "adapt,tone.wav,out/a.wav,\nadapt,missing.wav,out/b.wav,\n"
                                    "optrel,tone.wav,out/c.png,--gaze 2000,10\nadapt,tone.wav,out/d.wav,\n");
    const ProcessResult r = run({"jobs.csv", "--jobs", "2"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("line 3: sound \"missing.wav\" cannot be read"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("line 4: --gaze: 2000,10 lies outside"), std::string::npos) << r.err;
    EXPECT_TRUE(exists("out/a.wav") && exists("out/d.wav"));

    const ProcessResult merged = run({"jobs.csv", "--merge-logs"});
    EXPECT_EQ(merged.status, 1);
    EXPECT_EQ(merged.out,
              "line 3: out/b.wav: failed: sound \"missing.wav\" cannot be read\n"
              "line 4: out/c.png: failed: --gaze: 2000,10 lies outside the 1280 x 800 screen image\n");
    const std::string log = bytes("out/jobs.log.csv");
    EXPECT_NE(log.find("2,done,"), std::string::npos) << log;
    EXPECT_NE(log.find("3,failed,"), std::string::npos) << log;
}

// Starts velmora run in the folder without waiting for it.
pid_t startVelmora(const std::filesystem::path& folder, const std::vector<std::string>& args) {
    const pid_t child = fork();
    if (child == 0) {
        if (chdir(folder.c_str()) != 0) _exit(127);
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        std::vector<char*> argv{const_cast<char*>(VELMORA_EXECUTABLE)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(VELMORA_EXECUTABLE, argv.data());
        _exit(127);
    }
    return child;
}

TEST_F(RunCommand, AKilledShardStartedAgainGivesTheOutputsOfAnUninterruptedRun) {
    const int count = 8;
    std::string jobs = kHeader;
    for (int i = 0; i < count; ++i)
        jobs += "optrel," + picture + ",out/p" + std::to_string(i) + ".bmp,--seed " + std::to_string(i) +
                " --blur 30 --scotomas 10 --clicks 2\n";
    dir.write("jobs.csv", jobs);

    // The uninterrupted run, in a folder of its own.
    TempDir whole;
    std::filesystem::copy_file(dir.file("jobs.csv"), whole.file("jobs.csv"));
    {
        CurrentDirectory here(whole.path());
        ASSERT_EQ(runVelmora({"run", "jobs.csv", "--jobs", "1"}).status, 0);
    }

    const pid_t child = startVelmora(dir.path(), {"run", "jobs.csv", "--jobs", "1"});
    ASSERT_GT(child, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!exists("out/p0.bmp") && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    kill(child, SIGKILL);
    int raw = 0;
    waitpid(child, &raw, 0);
    ASSERT_TRUE(WIFSIGNALED(raw)) << "the run ended before it could be killed";
    int written = 0;
    for (int i = 0; i < count; ++i) written += exists("out/p" + std::to_string(i) + ".bmp");
    EXPECT_LT(written, count);

    // What a kill in the middle of a write leaves, for the last output.
    const std::string last = "out/p" + std::to_string(count - 1) + ".bmp";
    dir.write(last + ".tmp-99999-0", "half");
    dir.write(last + ".part", "half");
    dir.write(last + ".tmp-notes.txt", "the user's own");

    const ProcessResult again = run({"jobs.csv", "--jobs", "2"});
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_NE(again.err.find(std::to_string(written) + " done before"), std::string::npos) << again.err;
    for (int i = 0; i < count; ++i) {
        const std::string name = "out/p" + std::to_string(i) + ".bmp";
        EXPECT_EQ(bytes(name), readFileBytes(whole.file(name))) << name;
    }
    EXPECT_FALSE(exists(last + ".tmp-99999-0") || exists(last + ".part"));
    EXPECT_TRUE(exists(last + ".tmp-notes.txt"));
    const ProcessResult merged = run({"jobs.csv", "--merge-logs"});
    EXPECT_EQ(merged.status, 0) << merged.out;
    EXPECT_EQ(merged.out, "");
}

}  // namespace
}  // namespace velmora::test
