#include <gtest/gtest.h>

#include <filesystem>

#include "SoundFixtures.h"
#include "audrin/core/cWavReader.h"
#include "audrin/core/mdlProcessWav.h"
#include "audrin/core/modWAV.h"
#include "common/core/Numbers.h"
#include "common/core/TextFile.h"

using namespace velmora;
using namespace velmora::audrin;
using velmora::audrin::test::Frames;
using velmora::audrin::test::readWav;
using velmora::audrin::test::toneFrames;
using velmora::test::makeWav16Stereo;
using velmora::test::TempDir;

TEST(Workspace, BufferSecondsRoundUpToWholeSecondsAtLeastSix) {
    struct Row {
        std::int32_t frames, rate;
        std::int16_t seconds;
    };
    const Row rows[] = {
        {0, 44100, 6},          {132300, 44100, 6},  {441000, 44100, 10}, {458640, 44100, 11},  // 10.4 s
        {286650, 44100, 7},     {330750, 44100, 8},  {441001, 44100, 11}, {8000 * 60, 8000, 60},
    };
    for (const Row& row : rows) EXPECT_EQ(bufferSecondsFor(row.frames, row.rate), row.seconds) << row.frames;
}

TEST(Workspace, PowerOfTwoAbove) {
    const std::pair<std::int32_t, std::int32_t> rows[] = {
        {1, 2}, {2, 4}, {3, 4}, {255, 256}, {256, 512}, {132300, 262144}, {441000, 524288}};
    for (auto [n, p] : rows) EXPECT_EQ(powerOfTwoAbove(n), p) << n;
    EXPECT_THROW(powerOfTwoAbove(0), NumberError);
}

TEST(Workspace, LoadPutsFrameKAtIndexK) {
    TempDir dir;
    cWavReader reader;
    Frames frames = toneFrames(70000);
    ASSERT_TRUE(reader.OpenFile(dir.write("in.wav", makeWav16Stereo(frames, 8000))));
    SoundWorkspace ws;
    LoadSound(ws, reader);
    EXPECT_EQ(ws.FrameCount, 70000);
    EXPECT_EQ(ws.BufferSeconds, 9);
    EXPECT_EQ(ws.SampleCapacity, 4 * 8000 * 9);
    EXPECT_EQ(ws.left(0), 0);
    EXPECT_EQ(ws.right(0), 0);
    for (std::size_t k : {std::size_t(0), std::size_t(32767), std::size_t(32768), std::size_t(69999)}) {
        EXPECT_EQ(ws.left(std::int64_t(k) + 1), frames[k].first);
        EXPECT_EQ(ws.right(std::int64_t(k) + 1), frames[k].second);
    }
    EXPECT_EQ(ws.left(70001), 0);
    EXPECT_EQ(ws.left(1 << 30), 0);  // beyond the arrays reads as silence
}

TEST(Workspace, ThreeSecondSoundWritesSixSecondsShiftedByOneFrame) {
    TempDir dir;
    Frames frames = toneFrames(132300);
    cWavReader reader;
    ASSERT_TRUE(reader.OpenFile(dir.write("in.wav", makeWav16Stereo(frames))));
    SoundWorkspace ws;
    LoadSound(ws, reader);
    WriteSimulatedSound(ws, reader, dir.file("out.wav"));

    auto out = readWav(dir.file("out.wav"));
    EXPECT_EQ(out.bytes.size(), 44u + 1058400u);
    EXPECT_EQ(out.dataSize, 1058400u);
    EXPECT_EQ(out.riffSize, 1058436u);
    EXPECT_EQ(out.rate, 44100u);
    ASSERT_EQ(out.frames.size(), 264600u);
    EXPECT_EQ(out.frames[0], std::make_pair(std::int16_t(0), std::int16_t(0)));
    for (std::size_t i = 1; i <= 132299; i += 4099) EXPECT_EQ(out.frames[i], frames[i - 1]) << i;
    EXPECT_EQ(out.frames[132299], frames[132298]);
    // The last input frame sits at index 132,300, one past the frames written.
    for (std::size_t i = 132300; i < out.frames.size(); i += 997) EXPECT_EQ(out.frames[i].first, 0) << i;
    EXPECT_EQ(out.frames[132300].second, 0);
}

TEST(Workspace, HeaderBytes) {
    ByteArray h = BuildWavHeader(44100, 16);
    const std::uint8_t expected[44] = {82, 73, 70, 70, 0, 0, 0, 0, 87, 65, 86, 69, 102, 109, 116, 32,
                                       16, 0, 0, 0, 1, 0, 2, 0, 0x44, 0xAC, 0, 0, 0x10, 0xB1, 2, 0,
                                       4, 0, 16, 0, 100, 97, 116, 97, 0, 0, 0, 0};
    ASSERT_EQ(h.size(), 44u);
    EXPECT_TRUE(std::equal(h.begin(), h.end(), std::begin(expected)));
}

TEST(Workspace, ByteOfValue) {
    struct Row {
        std::int32_t value;
        std::uint8_t bytes[4];
    };
    const Row rows[] = {
        {40000, {0x40, 0x9C, 0x00, 0x00}},  // low 16 bits: -25,536
        {-1, {255, 255, 255, 127}},         // the sign bit is dropped from byte 3
        {-32768, {0x00, 0x80, 0xFF, 0x7F}},
        {0x12345678, {0x78, 0x56, 0x34, 0x12}},
    };
    for (const Row& row : rows)
        for (int k = 0; k < 4; ++k) EXPECT_EQ(ByteOfValue(row.value, k), row.bytes[k]) << row.value << " byte " << k;
}

// Samples beyond 16 bits clip at the nearest end instead of wrapping round to
// the other sign; those within the range are written as they are.
TEST(Workspace, SamplesOutOfRangeAreSaturated) {
    TempDir dir;
    cWavReader reader;
    const std::vector<std::pair<std::int32_t, std::int16_t>> rows = {
        {40000, 32767}, {32768, 32767}, {2147483647, 32767}, {32767, 32767}, {-1, -1},
        {-32768, -32768}, {-32769, -32768}, {-40000, -32768}, {-2147483647 - 1, -32768}, {1234, 1234}};
    ASSERT_TRUE(reader.OpenFile(dir.write("in.wav", makeWav16Stereo(Frames(rows.size(), {0, 0})))));
    SoundWorkspace ws;
    LoadSound(ws, reader);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        ws.LeftSamples[i] = rows[i].first;
        ws.RightSamples[i] = -(rows[i].first / 2);
    }
    WriteSimulatedSound(ws, reader, dir.file("out.wav"));
    auto out = readWav(dir.file("out.wav"));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(out.frames[i].first, rows[i].second) << rows[i].first;
        EXPECT_EQ(out.frames[i].second, SaturatedSample(-(rows[i].first / 2))) << rows[i].first;
    }
}

TEST(Workspace, EmptySoundWritesSixSecondsOfSilence) {
    TempDir dir;
    cWavReader reader;
    ASSERT_TRUE(reader.OpenFile(dir.write("empty.wav", makeWav16Stereo({}, 8000))));
    SoundWorkspace ws;
    LoadSound(ws, reader);
    EXPECT_EQ(ws.FrameCount, 0);
    WriteSimulatedSound(ws, reader, dir.file("out.wav"));
    auto out = readWav(dir.file("out.wav"));
    EXPECT_EQ(out.dataSize, 4u * 8000 * 6);
    EXPECT_EQ(std::count(out.frames.begin(), out.frames.end(), std::make_pair(std::int16_t(0), std::int16_t(0))),
              8000 * 6);
}

TEST(Workspace, ShortWriteOverLongFileLeavesNoTail) {
    TempDir dir;
    cWavReader reader;
    SoundWorkspace ws;
    const std::string out = dir.file("Simulated.wav");
    ASSERT_TRUE(reader.OpenFile(dir.write("long.wav", makeWav16Stereo(toneFrames(8000 * 9), 8000))));
    LoadSound(ws, reader);
    WriteSimulatedSound(ws, reader, out);
    EXPECT_EQ(std::filesystem::file_size(out), 44u + 4 * 8000 * 9);

    ASSERT_TRUE(reader.OpenFile(dir.write("short.wav", makeWav16Stereo(toneFrames(100), 8000))));
    LoadSound(ws, reader);
    WriteSimulatedSound(ws, reader, out);
    EXPECT_EQ(std::filesystem::file_size(out), 44u + 4 * 8000 * 6);
    EXPECT_EQ(readWav(out).dataSize, 4u * 8000 * 6);
}

TEST(Workspace, FailedWriteIsReportedAndKeepsTheOldFile) {
    TempDir dir;
    cWavReader reader;
    SoundWorkspace ws;
    ASSERT_TRUE(reader.OpenFile(dir.write("in.wav", makeWav16Stereo({{5, 5}}, 8000))));
    LoadSound(ws, reader);
    try {
        WriteSimulatedSound(ws, reader, dir.file("missing-folder/Simulated.wav"));
        FAIL();
    } catch (const FileError& e) {
        EXPECT_NE(std::string(e.what()).find("missing-folder/Simulated.wav"), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("No such file"), std::string::npos);
    }
    // A target that cannot be replaced (a folder) stays as it was, and no
    // temporary file is left beside it.
    std::filesystem::create_directory(dir.file("adir"));
    dir.write("adir/keep.txt", "previous content");
    EXPECT_THROW(WriteSimulatedSound(ws, reader, dir.file("adir")), FileError);
    EXPECT_EQ(readFileBytes(dir.file("adir/keep.txt")), "previous content");
    for (auto& e : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
}

TEST(Workspace, SoundFillingItsSecondsIsWrittenToTheLastFrame) {
    // 7 s exactly: the data holds 56,000 frames; with FrameCount past them (as
    // after a block path) every one of them comes from the workspace.
    TempDir dir;
    Frames frames = toneFrames(56000);
    cWavReader reader;
    ASSERT_TRUE(reader.OpenFile(dir.write("in.wav", makeWav16Stereo(frames, 8000))));
    SoundWorkspace ws;
    LoadSound(ws, reader);
    ws.FrameCount = powerOfTwoAbove(ws.FrameCount);
    WriteSimulatedSound(ws, reader, dir.file("out.wav"));
    auto out = readWav(dir.file("out.wav"));
    ASSERT_EQ(out.frames.size(), 56000u);
    for (std::size_t i = 55985; i < 56000; ++i) EXPECT_EQ(out.frames[i], frames[i - 1]) << i;
}
