// "Demonstrate Simulation" and the simulation window: the work image, the gaze
// point, and what a double-click does when things go wrong.

#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "common/core/ProgramFolder.h"
#include "common/core/TextFile.h"
#include "common/testsupport/Fixtures.h"
#include "common/testsupport/TempDir.h"
#include "optrel/tests/ui/FormFixture.h"
#include "optrel/ui/frmScreen.h"

namespace velmora::optrel::test {
namespace {

using velmora::test::makeBmp24;
using velmora::test::Rgb;
using velmora::test::TempDir;

// The program folder is a temporary one holding the screen template.
class SimulationFixture : public FormFixture {
protected:
    TempDir dir;
    std::string previousFolder = programFolder();

    SimulationFixture() {
        setProgramFolder(dir.path().string());
        dir.write("Scene0.bmp", makeBmp24(1280, 800, Rgb{0, 0, 0}));
    }
    ~SimulationFixture() override { setProgramFolder(previousFolder); }

    std::string workImage() const { return dir.file("Result.bmp"); }

    void moveMouse(QWidget* target, QPointF position) {
        QMouseEvent move(QEvent::MouseMove, position, target->mapToGlobal(position), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(target, &move);
    }
};

TEST_F(SimulationFixture, GazePointIsTheMousePositionRoundedHalfToEven) {
    dir.write("Result.bmp", makeBmp24(1280, 800, Rgb{10, 20, 30}));
    frmScreen screen(form);
    ASSERT_TRUE(screen.loadBackground());
    EXPECT_EQ(screen.gazePoint(), (GazePoint{0, 0}));  // before the mouse first moves
    const std::pair<QPointF, GazePoint> rows[] = {
        {{10.5, 11.5}, {10, 12}}, {{640.0, 400.0}, {640, 400}}, {{2.49, 799.51}, {2, 800}}, {{0.5, 1.5}, {0, 2}}};
    for (const auto& [position, gaze] : rows) {
        moveMouse(screen.pictureArea(), position);
        EXPECT_EQ(screen.gazePoint(), gaze) << position.x() << "," << position.y();
    }
}

TEST_F(SimulationFixture, SmallWindowScrollsAndThePictureKeepsItsCorner) {
    dir.write("Result.bmp", makeBmp24(1280, 800, Rgb{10, 20, 30}));
    frmScreen screen(form);
    ASSERT_TRUE(screen.loadBackground());
    screen.resize(500, 300);
    screen.show();
    QApplication::processEvents();
    auto* scroll = screen.findChild<QScrollArea*>();
    ASSERT_TRUE(scroll);
    EXPECT_GT(scroll->horizontalScrollBar()->maximum(), 0);
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
    scroll->horizontalScrollBar()->setValue(300);
    scroll->verticalScrollBar()->setValue(200);
    QApplication::processEvents();
    // A point at (50, 60) of the view is (350, 260) of the picture.
    QWidget* view = scroll->viewport();
    const QPointF inPicture = screen.pictureArea()->mapFrom(view, QPointF(50, 60));
    EXPECT_EQ(inPicture, QPointF(350, 260));
    moveMouse(screen.pictureArea(), inPicture);
    EXPECT_EQ(screen.gazePoint(), (GazePoint{350, 260}));
    EXPECT_EQ(screen.picture().size(), QSize(1280, 800));
}

TEST_F(SimulationFixture, WithoutAnyPictureTheWindowIsNotOpened) {
    dialog.queueCancel();
    click("Command3");
    EXPECT_EQ(form.screenWindow(), nullptr);
    ASSERT_EQ(messages.count(), 1u);
    EXPECT_NE(messages.lastText().find("Choose a picture"), std::string::npos);
    ASSERT_EQ(dialog.shown().size(), 1u);
    EXPECT_EQ(dialog.shown()[0].filter.substr(0, 25), "Select Image (*.bmp)|*.bm");
}

TEST_F(SimulationFixture, AnEmptyNameShowsTheExistingWorkImageUnchanged) {
    const std::string bytes = makeBmp24(1280, 800, [](int x, int y) {
        return Rgb{std::uint8_t(x), std::uint8_t(y), 7};
    });
    dir.write("Result.bmp", bytes);
    dialog.queueCancel();
    click("Command3");
    EXPECT_EQ(messages.count(), 0u) << messages.lastText();
    ASSERT_NE(form.screenWindow(), nullptr);
    EXPECT_TRUE(form.screenWindow()->isVisible());
    EXPECT_EQ(form.screenWindow()->windowTitle(), "Visual Impairment Simulation");
    EXPECT_EQ(readFileBytes(workImage()), bytes);
    EXPECT_EQ(form.screenWindow()->picture().pixelColor(5, 9), QColor(5, 9, 7));
    EXPECT_DOUBLE_EQ(form.gazeRadius(), 87.0);

    form.close();  // closing the main window takes the simulation window with it
    EXPECT_FALSE(form.screenWindow()->isVisible());
}

}  // namespace
}  // namespace velmora::optrel::test
