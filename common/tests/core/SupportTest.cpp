#include <filesystem>
#include <set>
#include <stdexcept>

#include <gtest/gtest.h>

#include "common/core/ProgramFolder.h"
#include "common/core/SkipStep.h"
#include "common/core/TextFile.h"
#include "common/core/UniformSource.h"
#include "common/testsupport/TempDir.h"

using namespace velmora;

TEST(SkipStep, RunsOrSwallows) {
    int value = 1;
    EXPECT_TRUE(skipIfFails([&] { value = 2; }));
    EXPECT_FALSE(skipIfFails([&] {
        throw std::runtime_error("fails");
        value = 3;
    }));
    EXPECT_EQ(value, 2);
}

TEST(UniformSource, ValuesInRangeAndReseedMixesWithoutRestarting) {
    int tick = 0;
    RandomSource a(12345, [&] { return std::uint64_t(tick); });
    RandomSource b(12345, [&] { return std::uint64_t(tick); });
    std::set<float> seen;
    for (int i = 0; i < 10000; ++i) {
        float v = a.next();
        ASSERT_GE(v, 0.0f);
        ASSERT_LT(v, 1.0f);
        seen.insert(v);
        EXPECT_EQ(v, b.next());
    }
    EXPECT_GT(seen.size(), 9900u);

    // Two reseeds within the same clock tick still give different draws.
    a.reseedFromClock();
    float first = a.next();
    a.reseedFromClock();
    float second = a.next();
    EXPECT_NE(first, second);
}

TEST(UniformSource, ReproducibleSourcesRepeat) {
    auto a = RandomSource::reproducible(7);
    auto b = RandomSource::reproducible(7);
    auto c = RandomSource::reproducible(8);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        a.reseedFromClock();
        b.reseedFromClock();
        c.reseedFromClock();
        float v = a.next();
        EXPECT_EQ(v, b.next());
        differs = differs || v != c.next();
    }
    EXPECT_TRUE(differs);
}

TEST(ProgramFolder, DataFilesWithEitherSeparator) {
    setProgramFolder("/opt/velmora/Movra/");
    EXPECT_EQ(programFolder(), "/opt/velmora/Movra");
    EXPECT_EQ(dataFile("/Result.bmp"), "/opt/velmora/Movra/Result.bmp");
    EXPECT_EQ(dataFile("\\Path.txt"), "/opt/velmora/Movra/Path.txt");
    EXPECT_EQ(dataFile("\\DefaultProfiles\\MildMovra.xml"), "/opt/velmora/Movra/DefaultProfiles/MildMovra.xml");
    EXPECT_EQ(fileTitle("C:\\pictures\\screen.bmp"), "screen.bmp");
    EXPECT_EQ(fileTitle("/home/a/b.wav"), "b.wav");
    EXPECT_EQ(fileTitle("plain.txt"), "plain.txt");
}

TEST(TextFile, LinesAppendsAndWholeWrites) {
    test::TempDir dir;
    const std::string path = dir.file("lines.txt");
    writeLines(path, {"Width:1280", "Height:800"});
    EXPECT_EQ(readFileBytes(path), "Width:1280\r\nHeight:800\r\n");
    appendLine(path, "third");
    EXPECT_EQ(readLines(path), (std::vector<std::string>{"Width:1280", "Height:800", "third"}));

    // LF-only files read the same, and a last line without an end is kept.
    dir.write("lf.txt", "a\nb\n\nc");
    EXPECT_EQ(readLines(dir.file("lf.txt")), (std::vector<std::string>{"a", "b", "", "c"}));

    // A whole write replaces a longer file without leaving its tail.
    writeFileAtomically(path, "short");
    EXPECT_EQ(readFileBytes(path), "short");
    truncateFile(path);
    EXPECT_EQ(readFileBytes(path), "");

    EXPECT_THROW(readLines(dir.file("missing.txt")), FileError);
    EXPECT_THROW(appendLine(dir.file("no/such/folder/x.txt"), "x"), FileError);
    EXPECT_THROW(writeFileAtomically(dir.file("no/such/folder/x.txt"), "x"), FileError);
    // A failed write leaves no temporary file behind.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos);
}
