// A failure no handler expects (here: the file dialog cannot be built) is
// reported by the program's event guard; Movra keeps its settings and goes on.

#include <filesystem>

#include <QPushButton>
#include <QTest>

#include "movra/tests/ui/MovraUiFixture.h"
#include "movra/ui/frmPath.h"

namespace velmora::movra::test {
namespace {

using MovraEventGuard = MovraUiTest;

TEST_F(MovraEventGuard, AFailingRunSimulationIsReportedAndTheFormGoesOn) {
    namespace fs = std::filesystem;
    for (const char* name : {"SampleInterface.bmp", "SampleInterface.txt"})
        fs::copy_file(fs::path(sourceDataFile("movra/samples")) / name, dir.path() / name);
    const int gripStrength = control<QSlider>("sldGS")->value();
    const std::string profile = form->profileSession().profileFile();

    EventGuardScope guard(messages);
    dialog.queueFailure();
    QTest::mouseClick(control<QPushButton>("Command1"), Qt::LeftButton);
    EventGuardScope::deliverReports();
    ASSERT_EQ(messages.count(), 1u);
    EXPECT_EQ(messages.lastText().rfind("\"Run Simulation\" could not be completed: there was not enough memory", 0), 0u)
        << messages.lastText();
    EXPECT_EQ(form->pathWindow(), nullptr);
    EXPECT_EQ(control<QSlider>("sldGS")->value(), gripStrength);
    EXPECT_EQ(form->profileSession().profileFile(), profile);

    // The same button works the next time.
    dialog.queueChoice(inDir("SampleInterface.bmp"));
    dialog.queueCancel();  // no XML layout: the text layout follows
    dialog.queueChoice(inDir("SampleInterface.txt"));
    QTest::mouseClick(control<QPushButton>("Command1"), Qt::LeftButton);
    EventGuardScope::deliverReports();
    EXPECT_NE(form->pathWindow(), nullptr);
    EXPECT_EQ(messages.count(), 1u) << messages.lastText();
}

}  // namespace
}  // namespace velmora::movra::test
