// velmora audrin and velmora adapt against the engine called directly, and the
// form after loading the same profile.

#include <gtest/gtest.h>

#include <QApplication>

#include "audrin/core/HearingSimulation.h"
#include "audrin/core/mdlSoundAdapt.h"
#include "audrin/ui/frmParam.h"
#include "cli/tests/RunVelmora.h"

#include <cmath>

#include <sndfile.h>
#include "common/testsupport/Fixtures.h"
#include "common/testsupport/QtTestApp.h"
#include "common/testsupport/ScriptedDialogs.h"

namespace velmora::test {
namespace {

using audrin::HearingPath;
using audrin::HearingSettings;

const std::string kSpeech = sourceDataFile("audrin/samples/Speech.wav");
const std::string kProfile = sourceDataFile("common/DemoUser.xml");

std::string directRun(const HearingSettings& settings, const std::string& out) {
    audrin::SoundEngine engine;
    audrin::SimulationCallbacks callbacks;
    callbacks.askYesNo = [](const std::string&, const std::string&) { return true; };
    audrin::RunHearingSimulation(engine, settings, kSpeech, out, callbacks);
    return readFileBytes(out);
}

HearingSettings settingsOf(HearingPath path, std::array<std::int32_t, 5> audiogram, std::int32_t loudness,
                           std::int16_t severity, bool smearing, std::int32_t low = 0, std::int32_t high = 0,
                           std::int32_t left = 10, std::int32_t right = 10) {
    HearingSettings s;
    s.path = path;
    s.audiogram = audiogram;
    s.loudness = loudness;
    s.severity = severity;
    s.smearing = smearing;
    s.lowCutoffKHz = low;
    s.highCutoffKHz = high;
    s.leftLevel = left;
    s.rightLevel = right;
    return s;
}

struct OptionCase {
    const char* name;
    std::vector<std::string> options;
    HearingSettings expected;
};

TEST(AudrinCommand, OptionsGiveTheEngineRunWithTheSameSettings) {
    const OptionCase cases[] = {
        {"nothing chosen writes the sound back", {}, HearingSettings{}},
        {"audiogram with an extra band on both channels",
         {"--path", "audiogram", "--audiogram", "500=3,8000=2", "--band", "1-2", "--left", "5", "--right", "7"},
         settingsOf(HearingPath::Audiogram, {3, 10, 10, 10, 2}, 10, 1, false, 1, 2, 5, 7)},
        {"conductive loudness", {"--path", "conductive", "--loudness", "5"},
         settingsOf(HearingPath::Conductive, {10, 10, 10, 10, 10}, 5, 1, false)},
        // The form's severity bar: 4, 4, 3, 3, 2 and smearing for severity 7.
        {"sensorineural severity through the form's mapping", {"--path", "sensorineural", "--severity", "7"},
         settingsOf(HearingPath::Sensorineural, {4, 4, 3, 3, 2}, 10, 7, true)},
        {"sensorineural severity 10: the 8000-Hz level shown as the slider's 1",
         {"--path", "sensorineural", "--severity", "10"},
         settingsOf(HearingPath::Sensorineural, {1, 1, 1, 1, 1}, 10, 10, true)},
        {"conductive severity moves the loudness", {"--path", "conductive", "--severity", "3"},
         settingsOf(HearingPath::Conductive, {10, 10, 10, 10, 10}, 8, 3, false)},
    };
    TempDir dir;
    for (const OptionCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args{"audrin", kSpeech, dir.file("cli.wav")};
        args.insert(args.end(), c.options.begin(), c.options.end());
        ProcessResult r = runVelmora(args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(readFileBytes(dir.file("cli.wav")), directRun(c.expected, dir.file("direct.wav")));
    }
}

TEST(AudrinCommand, ProfileGivesWhatTheFormGivesAfterLoadingIt) {
    QApplication& app = qtApp();
    (void)app;
    ScriptedMessages messages;
    ScriptedFileDialog dialog, batchDialog;
    audrin::frmParam form({&messages, &dialog, &batchDialog, nullptr});
    form.loadProfileFile(kProfile);
    const HearingSettings fromForm = form.hearingSettings();
    ASSERT_EQ(fromForm.path, HearingPath::Sensorineural);

    TempDir dir;
    ProcessResult r = runVelmora({"audrin", kSpeech, dir.file("cli.wav"), "--profile", kProfile});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readFileBytes(dir.file("cli.wav")), directRun(fromForm, dir.file("direct.wav")));

    // An explicit option overrides the profile's value and keeps the rest.
    HearingSettings overridden = fromForm;
    overridden.audiogram[2] = 9;
    r = runVelmora({"audrin", kSpeech, dir.file("cli.wav"), "--profile", kProfile, "--audiogram", "2000=9"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readFileBytes(dir.file("cli.wav")), directRun(overridden, dir.file("direct.wav")));
}

TEST(AdaptCommand, GivesTheFormsSoundAdaptation) {
    TempDir dir;
    ProcessResult r = runVelmora({"adapt", kSpeech, dir.file("cli.wav")});
    ASSERT_EQ(r.status, 0) << r.err;
    audrin::SoundEngine engine;
    ASSERT_TRUE(audrin::AdaptSound(engine, kSpeech, audrin::AdaptSettings{}, dir.file("direct.wav")));
    EXPECT_EQ(readFileBytes(dir.file("cli.wav")), readFileBytes(dir.file("direct.wav")));
}

// Bad sounds: one line on stderr, status 1, and no output file, not even a part.
TEST(AudrinCommand, BadSoundsFailWithOneLineAndWriteNothing) {
    TempDir dir;
    const std::string junk = dir.write("junk.wav", "this is not a sound");
    const std::string profileJunk = dir.write("bad.xml", "<User><Auditory>");
    const struct {
        const char* name;
        std::vector<std::string> args;
        const char* mentions;
    } cases[] = {
        {"missing", {"audrin", dir.file("none.wav"), dir.file("out.wav")}, "none.wav"},
        {"not a sound of any kind", {"audrin", junk, dir.file("out.wav")},
         "junk.wav\": Not a Wave file; libsndfile cannot read it either: "},
        {"unreadable profile", {"audrin", kSpeech, dir.file("out.wav"), "--profile", profileJunk}, "bad.xml"},
        {"adapt of a sound nothing reads", {"adapt", junk, dir.file("out.wav")}, "libsndfile cannot read it"},
        {"output folder missing", {"adapt", kSpeech, dir.file("no/such/folder/out.wav")}, "out.wav"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProcessResult r = runVelmora(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(lineCount(r.err), 1) << r.err;
        EXPECT_NE(r.err.find(c.mentions), std::string::npos) << r.err;
        EXPECT_FALSE(fileExists(dir.file("out.wav")));
    }
}

// Any sound libsndfile reads goes in, and --match-level gives the engine's
// level-matched output, for both sound commands.
TEST(AudrinCommand, AMonoFlacAndMatchedLevels) {
    TempDir dir;
    std::vector<std::pair<std::int16_t, std::int16_t>> stereo;
    std::vector<std::int16_t> mono;
    for (int i = 0; i < 20000; ++i) {
        const auto s = std::int16_t(9000 * std::sin(i * 0.05) + 5000 * std::sin(i * 0.9));
        mono.push_back(s);
        stereo.emplace_back(s, s);
    }
    SF_INFO info{};
    info.samplerate = 16000;
    info.channels = 1;
    info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    const std::string flac = dir.file("speech.flac");
    SNDFILE* file = sf_open(flac.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr);
    sf_writef_short(file, mono.data(), sf_count_t(mono.size()));
    sf_close(file);
    const std::string wav = dir.write("speech.wav", makeWav16Stereo(stereo, 16000));

    const HearingSettings sensorineural = settingsOf(HearingPath::Sensorineural, {4, 4, 3, 3, 2}, 10, 7, true);
    for (bool match : {false, true}) {
        SCOPED_TRACE(match ? "matched" : "as simulated");
        std::vector<std::string> args{"audrin", flac, dir.file("cli.wav"), "--path", "sensorineural", "--severity", "7"};
        if (match) args.push_back("--match-level");
        ProcessResult r = runVelmora(args);
        ASSERT_EQ(r.status, 0) << r.err;
        audrin::SoundEngine engine;
        audrin::RunHearingSimulation(engine, sensorineural, wav, dir.file("direct.wav"), {}, match);
        EXPECT_TRUE(readFileBytes(dir.file("cli.wav")) == readFileBytes(dir.file("direct.wav")));

        args = {"adapt", flac, dir.file("cli.wav")};
        if (match) args.push_back("--match-level");
        r = runVelmora(args);
        ASSERT_EQ(r.status, 0) << r.err;
        audrin::AdaptSound(engine, wav, audrin::AdaptSettings{}, dir.file("direct.wav"), match);
        EXPECT_TRUE(readFileBytes(dir.file("cli.wav")) == readFileBytes(dir.file("direct.wav")));
    }
}

}  // namespace
}  // namespace velmora::test
