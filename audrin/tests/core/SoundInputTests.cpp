// Sounds other than 16-bit stereo WAV: read with libsndfile, converted to
// 16-bit stereo at their own rate, and simulated like the WAV of those samples.

#include <gtest/gtest.h>

#include <functional>

#include <sndfile.h>

#include "SoundFixtures.h"
#include "audrin/core/BatchEngine.h"
#include "audrin/core/HearingSimulation.h"
#include "audrin/core/SoundInput.h"
#include "audrin/core/mdlProcessWav.h"
#include "audrin/core/mdlSoundAdapt.h"
#include "common/core/TextFile.h"

using namespace velmora;
using namespace velmora::audrin;
using velmora::audrin::test::Frames;
using velmora::audrin::test::readWav;
using velmora::audrin::test::toneFrames;
using velmora::audrin::test::writeSound;
using velmora::audrin::test::writeSoundFloat;
using velmora::audrin::test::writeSoundInt;
using velmora::test::makeWav16Stereo;
using velmora::test::TempDir;

namespace {

// The frames OpenSound and LoadSound give for `path`, and the reader's format.
struct Loaded {
    std::int32_t rate = 0;
    std::int16_t channels = 0, bits = 0;
    Frames frames;
};
Loaded load(const std::string& path) {
    cWavReader reader;
    EXPECT_TRUE(OpenSound(reader, path));
    SoundWorkspace ws;
    LoadSound(ws, reader);
    Loaded out{reader.SamplesperSec(), reader.Channels(), reader.BitsperSample(), {}};
    for (std::int64_t k = 1; k <= ws.FrameCount; ++k) out.frames.push_back({std::int16_t(ws.left(k)), std::int16_t(ws.right(k))});
    return out;
}

Frames both(const std::vector<std::int16_t>& mono) {
    Frames frames;
    for (std::int16_t s : mono) frames.push_back({s, s});
    return frames;
}

constexpr int kWav = SF_FORMAT_WAV;

}  // namespace

TEST(SoundInput, OtherKindsAreConvertedTo16BitStereoAtTheirRate) {
    TempDir dir;
    struct Row {
        const char* what;
        std::function<std::string()> write;
        std::int32_t rate;
        Frames expected;
    };
    const Row rows[] = {
        {"mono 16-bit WAV at 16 kHz: the same samples to both ears",
         [&] { return writeSound(dir.file("mono.wav"), kWav | SF_FORMAT_PCM_16, 1, 16000, {0, 1000, -1000, 32767, -32768}); },
         16000, both({0, 1000, -1000, 32767, -32768})},
        {"mono FLAC at 22.05 kHz",
         [&] { return writeSound(dir.file("mono.flac"), SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, 22050, {5, -7, 32767, -32768}); },
         22050, both({5, -7, 32767, -32768})},
        // 24-bit values v are v / 256 in 16 bits: 128 is 0.5 (to 0), 384 is 1.5 (to 2), 640 is 2.5 (to 2).
        {"24-bit stereo WAV: rounded halves to even and saturated",
         [&] {
             return writeSoundInt(dir.file("24.wav"), kWav | SF_FORMAT_PCM_24, 2, 48000,
                                  {0x7FFFFF << 8, -0x800000 * 256, 128 << 8, 384 << 8, -384 * 256, 640 << 8});
         },
         48000, {{32767, -32768}, {0, 2}, {-2, 2}}},
        {"32-bit float WAV: beyond full scale saturates",
         [&] {
             return writeSoundFloat(dir.file("float.wav"), kWav | SF_FORMAT_FLOAT, 2, 44100,
                                    {1.5f, -2.0f, 0.5f / 32768, 1.5f / 32768, 0.25f, -0.25f});
         },
         44100, {{32767, -32768}, {0, 2}, {8192, -8192}}},
        {"8-bit WAV", [&] { return writeSound(dir.file("8.wav"), kWav | SF_FORMAT_PCM_U8, 2, 8000, {-32768, 1280, 0, 32512}); },
         8000, {{-32768, 1280}, {0, 32512}}},
        {"three channels: the first two",
         [&] { return writeSound(dir.file("3ch.wav"), kWav | SF_FORMAT_PCM_16, 3, 44100, {1, 2, 3, 4, 5, 6}); },
         44100, {{1, 2}, {4, 5}}},
        {"AIFF", [&] { return writeSound(dir.file("s.aiff"), SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 2, 11025, {9, -9}); },
         11025, {{9, -9}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string path = row.write();
        EXPECT_FALSE(IsPlainWav(path));
        std::string why;
        EXPECT_TRUE(CanOpenSound(path, why)) << why;
        Loaded got = load(path);
        EXPECT_EQ(got.rate, row.rate);
        EXPECT_EQ(got.channels, 2);
        EXPECT_EQ(got.bits, 16);
        EXPECT_EQ(got.frames, row.expected);
    }
}

TEST(SoundInput, LossyKindsOpenAtTheirRateWithTheirLength) {
    TempDir dir;
    std::vector<std::int16_t> tone;
    for (const auto& f : toneFrames(22050)) tone.push_back(f.first);
    const struct {
        const char* what;
        std::string path;
        int format;
    } rows[] = {
        {"Ogg Vorbis", dir.file("tone.ogg"), SF_FORMAT_OGG | SF_FORMAT_VORBIS},
        {"MP3", dir.file("tone.mp3"), SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        writeSound(row.path, row.format, 1, 22050, tone);
        Loaded got = load(row.path);
        EXPECT_EQ(got.rate, 22050);
        // Encoders pad a little at either end.
        EXPECT_NEAR(double(got.frames.size()), 22050.0, 3000.0);
        EXPECT_GT(velmora::audrin::test::rms(got.frames, 0, got.frames.size()), 1000.0);
    }
}

// The promise: a mono FLAC is simulated exactly as the 16-bit stereo
// WAV of the same samples, on every path that reads a sound.
TEST(SoundInput, MonoFlacGivesTheOutputOfTheSameSamplesAsStereoWav) {
    TempDir dir;
    std::vector<std::int16_t> mono;
    for (const auto& f : toneFrames(30000, 5)) mono.push_back(f.first);
    const std::string flac = writeSound(dir.file("speech.flac"), SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, 16000, mono);
    const std::string wav = dir.write("speech.wav", makeWav16Stereo(both(mono), 16000));

    HearingSettings sensorineural;
    sensorineural.path = HearingPath::Sensorineural;
    sensorineural.audiogram = {4, 4, 3, 3, 2};
    sensorineural.severity = 7;
    sensorineural.smearing = true;
    HearingSettings audiogram;
    audiogram.path = HearingPath::Audiogram;
    audiogram.audiogram = {2, 5, 8, 3, 1};
    const struct {
        const char* what;
        std::function<void(const std::string& in, const std::string& out)> run;
    } paths[] = {
        {"sensorineural with smearing",
         [&](const std::string& in, const std::string& out) {
             SoundEngine engine;
             RunHearingSimulation(engine, sensorineural, in, out);
         }},
        {"audiogram",
         [&](const std::string& in, const std::string& out) {
             SoundEngine engine;
             RunHearingSimulation(engine, audiogram, in, out);
         }},
        {"sound adapt",
         [&](const std::string& in, const std::string& out) {
             SoundEngine engine;
             AdaptSound(engine, in, AdaptSettings{}, out);
         }},
        {"a batch trial",
         [&](const std::string& in, const std::string& out) {
             BatchEngine batch(dir.path().string());
             batch.Participants = 1;
             batch.getFilterBank(dir.write("bands.txt", "8,7,6,5,4,3,2,0,9,8,7,6,5,4,3\n"));
             batch.outputFolder = dir.path().string();
             SoundEngine engine;
             const std::string written = batch.simulate(engine, in, 1, true, 7);
             ASSERT_FALSE(written.empty());
             std::filesystem::rename(written, out);
         }},
    };
    for (const auto& path : paths) {
        SCOPED_TRACE(path.what);
        path.run(wav, dir.file("from-wav.wav"));
        path.run(flac, dir.file("from-flac.wav"));
        const std::string expected = readFileBytes(dir.file("from-wav.wav"));
        EXPECT_EQ(readWav(dir.file("from-wav.wav")).rate, 16000u);
        EXPECT_TRUE(readFileBytes(dir.file("from-flac.wav")) == expected);
    }
}

TEST(SoundInput, SixteenBitStereoWavIsReadFromTheFileItself) {
    TempDir dir;
    // A chunk before the data: the reader's positions are the file's own.
    std::string bytes = makeWav16Stereo({{1, 2}, {3, 4}}, 8000);
    const std::string list = std::string("LIST") + std::string("\x04\0\0\0", 4) + "INFO";
    bytes.insert(36, list);
    bytes[4] = char(std::uint8_t(bytes[4]) + list.size());
    const std::string path = dir.write("plain.wav", bytes);
    EXPECT_TRUE(IsPlainWav(path));
    cWavReader reader;
    ASSERT_TRUE(OpenSound(reader, path));
    EXPECT_EQ(reader.DataStart(), 44 + std::int32_t(list.size()));
    EXPECT_EQ(load(path).frames, (Frames{{1, 2}, {3, 4}}));
}

TEST(SoundInput, SoundsNothingCanReadNameBothReasons) {
    TempDir dir;
    std::string noData = makeWav16Stereo({}, 8000).substr(0, 36);  // 16-bit stereo, no data chunk
    noData[4] = 28;
    const struct {
        const char* what;
        std::string path;
        int code;
        const char* description;
    } rows[] = {
        {"text", dir.write("notes.wav", "these are notes, not a sound"), 3,
         "Not a Wave file; libsndfile cannot read it either: "},
        {"WAV without data", dir.write("nodata.wav", noData), 6, "No Wave File Open; libsndfile cannot read it either: "},
        {"missing file", dir.file("none.flac"), 2, "Unable to open file."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        cWavReader reader;
        try {
            OpenSound(reader, row.path);
            ADD_FAILURE() << "opened";
        } catch (const WavReaderError& e) {
            EXPECT_EQ(e.code(), row.code);
            EXPECT_EQ(e.description().rfind(row.description, 0), 0u) << e.description();
            std::string why;
            EXPECT_FALSE(CanOpenSound(row.path, why));
            EXPECT_EQ(why, e.description());
        }
        EXPECT_FALSE(reader.isOpen());
    }
    cWavReader reader;
    EXPECT_FALSE(OpenSound(reader, ""));
}
