// A failure that Run Simulation does not handle itself (here: memory runs out
// while the sound is filtered) is reported by the program's event guard; Audrin
// keeps its settings and its last result and goes on.

#include <new>

#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "audrin/tests/ui/AudrinUiFixture.h"
#include "common/core/TextFile.h"
#include "common/testsupport/Fixtures.h"
#include "common/testsupport/TempDir.h"

namespace velmora::audrin::test {
namespace {

using velmora::test::EventGuardScope;

struct FailingProgress : ScriptedProgress {
    bool fail = true;
    bool update(double fraction, const std::string& label) override {
        if (fail) throw std::bad_alloc();
        return ScriptedProgress::update(fraction, label);
    }
};

TEST(AudrinEventGuard, AFailingRunSimulationIsReportedAndTheFormGoesOn) {
    velmora::test::qtApp();
    velmora::test::TempDir dir;
    velmora::test::CurrentDirectory cwd(dir.path());
    const std::string input = dir.write("input.wav", velmora::test::makeWav16Stereo({{100, -100}, {2000, -2000}}));
    const std::string previous = dir.write("Simulated.wav", "the last result");

    velmora::test::ScriptedMessages messages;
    velmora::test::ScriptedFileDialog dialog, batchDialog;
    FailingProgress progress;
    frmParam form(AudrinServices{&messages, &dialog, &batchDialog, &progress});
    auto* conductive = form.findChild<QRadioButton*>("optCond");
    ASSERT_NE(conductive, nullptr);
    conductive->setChecked(true);
    auto* run = form.findChild<QPushButton*>("Command1");
    ASSERT_NE(run, nullptr);

    EventGuardScope guard(messages);
    dialog.queueChoice(input);
    QTest::mouseClick(run, Qt::LeftButton);
    EventGuardScope::deliverReports();
    ASSERT_EQ(messages.count(), 1u);
    EXPECT_EQ(messages.lastText().rfind("\"Run Simulation\" could not be completed: there was not enough memory", 0), 0u)
        << messages.lastText();
    EXPECT_EQ(readFileBytes(previous), "the last result");
    EXPECT_EQ(form.resultWindow(), nullptr);
    EXPECT_TRUE(conductive->isChecked());
    EXPECT_EQ(progress.finishes, progress.starts) << "the progress display is closed";

    // The next run works: the dialog still holds the sound.
    progress.fail = false;
    dialog.queueCancel();
    QTest::mouseClick(run, Qt::LeftButton);
    EventGuardScope::deliverReports();
    EXPECT_EQ(messages.count(), 1u) << messages.lastText();
    EXPECT_NE(form.resultWindow(), nullptr);
    EXPECT_NE(readFileBytes(previous), "the last result");
    delete form.resultWindow();
    delete form.batchWindow();
}

}  // namespace
}  // namespace velmora::audrin::test
