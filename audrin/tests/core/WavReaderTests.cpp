#include <gtest/gtest.h>

#include "SoundFixtures.h"
#include "audrin/core/cWavReader.h"

using namespace velmora;
using namespace velmora::audrin;
using velmora::test::makeWavRaw;
using velmora::test::makeWav16Stereo;
using velmora::test::putU16;
using velmora::test::putU32;
using velmora::test::TempDir;

namespace {

std::string chunk(const std::string& id, const std::string& payload, std::uint32_t statedSize) {
    std::string out = id;
    putU32(out, statedSize);
    out += payload;
    if (payload.size() % 2) out += '\0';
    return out;
}
std::string chunk(const std::string& id, const std::string& payload) {
    return chunk(id, payload, std::uint32_t(payload.size()));
}

std::string fmtPayload(std::uint16_t channels, std::uint16_t bits, std::uint32_t rate, std::size_t size = 16) {
    std::string p;
    putU16(p, 1);
    putU16(p, channels);
    putU32(p, rate);
    putU32(p, rate * channels * bits / 8);
    putU16(p, std::uint16_t(channels * bits / 8));
    putU16(p, bits);
    while (p.size() < size) p += char(p.size() == 16 ? 7 : p.size() == 17 ? 0 : 0x5A);  // extra size 7 when present
    return p;
}

std::string riff(const std::string& body, std::uint32_t statedSize = 0, const std::string& form = "WAVE") {
    std::string out = "RIFF";
    putU32(out, statedSize ? statedSize : std::uint32_t(4 + body.size()));
    return out + form + body;
}

const std::string kData = std::string(40, '\x01');

}  // namespace

TEST(WavReader, RejectsFilesWithTheirNumberedError) {
    struct Row {
        const char* what;
        std::string bytes;
        int code;
    };
    const Row rows[] = {
        {"mono 16-bit", makeWavRaw(1, 16, 44100, kData), 1},
        {"8-bit stereo", makeWavRaw(2, 8, 44100, kData), 1},
        {"format chunk of 4 bytes", riff(chunk("fmt ", std::string(4, '\0')) + chunk("data", kData)), 1},
        {"empty file", "", 3},
        {"no RIFF chunk", chunk("JUNK", "abcd"), 3},
        {"RIFF of another form", riff(chunk("fmt ", fmtPayload(2, 16, 44100)), 0, "AVI "), 3},
        {"no format chunk", riff(chunk("data", kData)), 4},
        {"no data chunk", riff(chunk("fmt ", fmtPayload(2, 16, 44100))), 6},
        {"format after data", riff(chunk("data", kData) + chunk("fmt ", fmtPayload(2, 16, 44100))), 6},
        {"format size past the file", riff(chunk("fmt ", fmtPayload(2, 16, 44100), 0xFFFFFFF0u) + chunk("data", kData)), 6},
        {"data outside the RIFF size", riff(chunk("fmt ", fmtPayload(2, 16, 44100)) + chunk("data", kData), 28), 6},
        {"frame rate 0", makeWavRaw(2, 16, 0, kData), 9},
        {"frame rate above 2^31", makeWavRaw(2, 16, 4000000000u, kData), 9},
        {"workspace too large", makeWavRaw(2, 16, 100000000u, kData), 9},
    };
    TempDir dir;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        cWavReader reader;
        std::string path = dir.write("bad.wav", row.bytes);
        try {
            reader.OpenFile(path);
            ADD_FAILURE() << "no error";
        } catch (const WavReaderError& e) {
            EXPECT_EQ(e.code(), row.code);
            EXPECT_EQ(e.number(), 29670 + row.code);
            EXPECT_EQ(e.source(), "Audrin.cWavePlayer");
            EXPECT_EQ(e.description(), cWavReader::describe(row.code));
        }
        EXPECT_FALSE(reader.isOpen());
        EXPECT_EQ(reader.DataStart(), 0);
        EXPECT_EQ(reader.DataSize(), 0);
        EXPECT_EQ(reader.ReadBufferPtr(), nullptr);
    }
}

TEST(WavReader, ErrorTextsAndMissingFile) {
    EXPECT_EQ(cWavReader::describe(1), "Only stereo 16 bit wave files supported.");
    EXPECT_EQ(cWavReader::describe(6), "No Wave File Open");
    EXPECT_EQ(cWavReader::describe(8), "Position out of range");
    cWavReader reader;
    try {
        reader.OpenFile("/nonexistent/folder/sound.wav");
        FAIL();
    } catch (const WavReaderError& e) {
        EXPECT_EQ(e.number(), 29672);
        EXPECT_EQ(e.description(), "Unable to open file.");
    }
}

TEST(WavReader, RejectedMonoFileStillReportsItsFormat) {
    TempDir dir;
    cWavReader reader;
    EXPECT_THROW(reader.OpenFile(dir.write("mono.wav", makeWavRaw(1, 16, 22050, kData))), WavReaderError);
    EXPECT_EQ(reader.Channels(), 1);
    EXPECT_EQ(reader.SamplesperSec(), 22050);
}

TEST(WavReader, FindsChunksAndReportsPositions) {
    struct Row {
        const char* what;
        std::string bytes;
        std::int32_t dataStart, dataSize;
        std::uint16_t extraSize;
    };
    const std::string fmt16 = chunk("fmt ", fmtPayload(2, 16, 44100));
    const Row rows[] = {
        {"canonical", makeWav16Stereo({{1, 2}, {3, 4}}), 44, 8, 0},
        {"junk and odd chunk before data", riff(chunk("JUNK", "xyz") + fmt16 + chunk("LIST", "a") + chunk("data", kData)),
         12 + 12 + 24 + 10 + 8, 40, 0},
        {"format of 60 bytes", riff(chunk("fmt ", fmtPayload(2, 16, 44100, 60)) + chunk("data", kData)), 12 + 68 + 8, 40, 7},
        {"data size not a multiple of 4", riff(fmt16 + chunk("data", std::string(10, '\0'))), 44, 10, 0},
        {"RIFF size past the file", riff(fmt16 + chunk("data", kData), 0xFFFFFFFFu), 44, 40, 0},
        {"data size past the file (truncated)", riff(fmt16 + chunk("data", kData, 4000)), 44, 40, 0},
        {"a top-level chunk before RIFF", chunk("JUNK", "ab") + makeWav16Stereo({{1, 1}}), 10 + 44, 4, 0},
    };
    TempDir dir;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        cWavReader reader;
        ASSERT_TRUE(reader.OpenFile(dir.write("ok.wav", row.bytes)));
        EXPECT_EQ(reader.DataStart(), row.dataStart);
        EXPECT_EQ(reader.DataSize(), row.dataSize);
        EXPECT_EQ(reader.AudioLength(), row.dataSize / 4);
        EXPECT_EQ(reader.ExtraSize(), row.extraSize);
        EXPECT_EQ(reader.Channels(), 2);
        EXPECT_EQ(reader.BitsperSample(), 16);
        EXPECT_EQ(reader.SamplesperSec(), 44100);
        EXPECT_EQ(reader.ByteperSec(), 176400);
        EXPECT_EQ(reader.BufferStartPosition(), 0);
        EXPECT_EQ(reader.LastReadBytes(), 0);
    }
}

TEST(WavReader, DeliversBlocksOf32768Frames) {
    // 100,000 frames: three full reads that say more follows, then 1,696 frames.
    TempDir dir;
    cWavReader reader;
    ASSERT_TRUE(reader.OpenFile(dir.write("long.wav", makeWav16Stereo(audrin::test::toneFrames(100000)))));
    EXPECT_EQ(reader.ReadBufferSize(), 32768);
    const std::pair<bool, std::int32_t> expected[] = {{true, 32768}, {true, 32768}, {true, 32768}, {false, 1696}};
    for (auto [more, frames] : expected) {
        EXPECT_EQ(reader.Read(), more);
        EXPECT_EQ(reader.ReadSize(), frames);
    }
    EXPECT_EQ(reader.BufferStartPosition(), 400000);
    // Nothing left: False, and the last count stays.
    EXPECT_FALSE(reader.Read());
    EXPECT_EQ(reader.ReadSize(), 1696);

    // A sound of exactly one block ends with a full block that says no more.
    ASSERT_TRUE(reader.OpenFile(dir.write("block.wav", makeWav16Stereo(audrin::test::Frames(32768)))));
    EXPECT_FALSE(reader.Read());
    EXPECT_EQ(reader.ReadSize(), 32768);

    reader.CloseFile();
    try {
        reader.Read();
        FAIL();
    } catch (const WavReaderError& e) {
        EXPECT_EQ(e.code(), 6);
    }
}

TEST(WavReader, ReadBufferHoldsTheFrames) {
    TempDir dir;
    cWavReader reader;
    ASSERT_TRUE(reader.OpenFile(dir.write("two.wav", makeWav16Stereo({{-2, 300}, {32767, -32768}}))));
    reader.Read();
    const std::uint8_t expected[] = {0xFE, 0xFF, 0x2C, 0x01, 0xFF, 0x7F, 0x00, 0x80};
    EXPECT_TRUE(std::equal(std::begin(expected), std::end(expected), reader.ReadBufferPtr()));
}

TEST(WavReader, SeeksWithinTheSound) {
    TempDir dir;
    cWavReader reader;
    ASSERT_TRUE(reader.OpenFile(dir.write("s.wav", makeWav16Stereo(audrin::test::Frames(10)))));
    struct Row {
        bool absolute;
        std::int32_t frames;
        std::int32_t expectedBytes;  // -1: "Position out of range"
    };
    const Row rows[] = {
        {true, 10, 40}, {true, 11, -1}, {true, -1, -1}, {true, 0, 0},
        {false, 4, 16}, {false, 6, 40}, {false, 1, -1}, {false, -10, 0}, {false, -1, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << (row.absolute ? "absolute " : "relative ") << row.frames);
        std::int32_t before = reader.BufferStartPosition();
        try {
            row.absolute ? reader.SeekAbsolute(row.frames) : reader.SeekRelative(row.frames);
            EXPECT_EQ(reader.BufferStartPosition(), row.expectedBytes);
        } catch (const WavReaderError& e) {
            EXPECT_EQ(row.expectedBytes, -1);
            EXPECT_EQ(e.number(), 29678);
            EXPECT_EQ(reader.BufferStartPosition(), before);
        }
    }
    reader.SeekAbsolute(8);
    EXPECT_FALSE(reader.Read());
    EXPECT_EQ(reader.ReadSize(), 2);
}

TEST(WavReader, EmptyNameClosesAndReturnsFalse) {
    TempDir dir;
    cWavReader reader;
    std::string path = dir.write("a.wav", makeWav16Stereo({{1, 1}}));
    reader.setFileName(path);
    EXPECT_EQ(reader.FileName(), path);
    EXPECT_TRUE(reader.isOpen());
    EXPECT_FALSE(reader.OpenFile(""));
    EXPECT_FALSE(reader.isOpen());
    // A failed assignment keeps the stored name.
    EXPECT_THROW(reader.setFileName(dir.write("m.wav", makeWavRaw(1, 16, 8000, kData))), WavReaderError);
    EXPECT_EQ(reader.FileName(), path);
}
