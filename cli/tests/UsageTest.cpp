// The command line itself: help on every subcommand, usage errors with status 2.

#include <gtest/gtest.h>

#include "cli/tests/RunVelmora.h"

namespace velmora::test {
namespace {

TEST(Usage, EverySubcommandHasHelp) {
    for (const char* sub : {"optrel", "movra", "audrin", "batch", "adapt"}) {
        SCOPED_TRACE(sub);
        ProcessResult r = runVelmora({sub, "--help"});
        EXPECT_EQ(r.status, 0);
        EXPECT_NE(r.out.find(std::string("Usage: velmora ") + sub), std::string::npos) << r.out;
        EXPECT_EQ(r.err, "");
    }
    ProcessResult r = runVelmora({"--help"});
    EXPECT_EQ(r.status, 0);
    for (const char* sub : {"optrel", "movra", "audrin", "batch", "adapt"}) EXPECT_NE(r.out.find(sub), std::string::npos);
}

TEST(Usage, BadUsageIsOneLineAndStatusTwo) {
    const std::string speech = sourceDataFile("audrin/samples/Speech.wav");
    const std::vector<std::string> cases[] = {
        {},
        {"fly"},
        {"audrin", speech, "out.wav", "--bogus"},
        {"audrin", speech},
        {"audrin", speech, "out.wav", "--path", "deaf"},
        {"audrin", speech, "out.wav", "--loudness", "11"},
        {"audrin", speech, "out.wav", "--audiogram", "600=3"},
        {"audrin", speech, "out.wav", "--band", "1to2"},
        {"audrin", speech, "out.wav", "--left", "3"},
        {"batch", "--bands", "b.txt", "--all", "--specific"},
        {"batch", "--bands", "b.txt", "--jobs", "0"},
        {"batch", "--bands", "b.txt"},
    };
    for (const auto& args : cases) {
        std::string shown;
        for (const auto& a : args) shown += a + " ";
        SCOPED_TRACE(shown);
        ProcessResult r = runVelmora(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(lineCount(r.err), 1) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

}  // namespace
}  // namespace velmora::test
