// Movra from the keyboard and for a screen reader: names on every control of
// every window, the severity bars, the targets of the simulation window (Tab,
// arrows, Enter), the read-only result box, the A key wherever the focus is, the
// map's table as one Tab stop, and the layout recorder's cross; real key events.

#include <filesystem>
#include <map>

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QHeaderView>

#include "common/testsupport/AccessibilityChecks.h"
#include "common/testsupport/KeyboardDriving.h"
#include "movra/core/TargetNavigation.h"
#include "movra/tests/ui/MovraUiFixture.h"
#include "movra/ui/CornerCursor.h"
#include "movra/ui/TargetNavigator.h"
#include "movra/ui/WriteFailureNotice.h"
#include "movra/ui/frmIfaceLayout.h"
#include "movra/ui/frmTargetMap.h"

namespace velmora::movra::test {
namespace {

using Problems = std::vector<std::string>;
using velmora::test::activate;
using velmora::test::focused;
using velmora::test::press;

class MovraKeyboard : public SimulationWindowTest {};

// What one run leaves behind, to tell two runs apart.
struct RunTrace {
    QImage drawing;
    QString result, title;
    std::vector<std::string> messages;
    std::map<std::string, std::string> files;
    int targetIndex = 0;
    std::int32_t pathDistance = 0;
    bool operator==(const RunTrace&) const = default;
};

TEST_F(MovraKeyboard, EveryControlOfEveryWindowIsNamed) {
    EXPECT_EQ(accessibilityProblems(*form), Problems{});
    frmPath* window = runSimulation({inDir("SampleInterface.xml")});
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(accessibilityProblems(*window), Problems{});
    window->findChild<QSpinBox*>("spnRuns")->setValue(1);
    QPointer<frmTargetMap> map = window->analyseAllTargets();
    ASSERT_TRUE(map);
    EXPECT_EQ(accessibilityProblems(*map), Problems{});
}

TEST_F(MovraKeyboard, TheFormOpensOnItsTabBarAndTheSeverityBarsTakeTab) {
    activate(form.get());
    EXPECT_EQ(focused(), control<QTabWidget>("SSTab1")->tabBar());
    control<QTabWidget>("SSTab1")->setCurrentIndex(0);

    auto* cerebral = control<QCheckBox>("chkCerebral");
    cerebral->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Space);
    ASSERT_TRUE(cerebral->isChecked());
    press(Qt::Key_Tab);
    auto* bar = control<QScrollBar>("ScrCP");
    ASSERT_EQ(focused(), bar);
    const double gripBefore = form->userValues().GS;
    press(Qt::Key_Right);
    press(Qt::Key_PageUp);
    EXPECT_EQ(bar->value(), 2);
    EXPECT_EQ(bar->accessibleDescription(), "2 of 10, from mild to severe");
    EXPECT_NE(form->userValues().GS, gripBefore) << "the hand metrics follow the bar";
    press(Qt::Key_End);
    EXPECT_EQ(bar->value(), 10);
    press(Qt::Key_Left);
    EXPECT_EQ(bar->value(), 9);
}

TEST_F(MovraKeyboard, EnterOnATargetRunsExactlyAsADoubleClickOnItsCentre) {
    control<QCheckBox>("chkAdaptation(1)")->click();  // ExpAvg: the replay runs too
    const int target = 4;
    auto runOnce = [&](bool byKeyboard) {
        // A fresh program each time: the same random draws from the start.
        ScriptedSource fresh{0.3f, 0.6f, 0.45f, 0.55f};
        const bool expAvg = control<QCheckBox>("chkAdaptation(1)")->isChecked();
        form = std::make_unique<frmParam>(MovraServices{&messages, &dialog, &fresh});
        if (expAvg) control<QCheckBox>("chkAdaptation(1)")->click();
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("CriticalTasks_", 0) == 0 || name == "Errors.txt") std::filesystem::remove(entry.path());
        }
        messages.clear();
        frmPath* window = runSimulation({inDir("SampleInterface.xml")});
        if (!window) return RunTrace{};
        const TargetPoint centre = targetCentrePixel(readTargets(form->layout())[target]);
        if (byKeyboard) {
            activate(window);
            EXPECT_EQ(focused(), window->targets());
            for (int i = 0; i < target; ++i) press(Qt::Key_Tab);
            EXPECT_EQ(window->targets()->current(), target);
            EXPECT_EQ(window->targets()->accessibleName(), QString("Target %1 of 21").arg(target + 1));
            press(Qt::Key_Return);
        } else {
            const QPoint at(int(centre.x), int(centre.y));
            QMouseEvent move(QEvent::MouseMove, at, window->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                             Qt::NoModifier);
            QApplication::sendEvent(window, &move);
            doubleClickAt(window, at);
        }
        RunTrace trace{window->drawing(), window->resultBox()->toPlainText(), window->windowTitle(), {}, {}, 0, 0};
        for (const auto& shown : messages.shown()) trace.messages.push_back(shown.text);
        // The run files, without the log's clock line.
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
            if (entry.path().extension() != ".txt") continue;
            std::string kept;
            for (const std::string& line : readLines(entry.path().string()))
                if (line.rfind("Date & Time", 0) != 0) kept += line + "\n";
            trace.files[entry.path().filename().string()] = kept;
        }
        trace.targetIndex = pointer().simulation.TargetIndex;
        trace.pathDistance = pointer().simulation.PathDistance;
        window->close();
        return trace;
    };
    const RunTrace byMouse = runOnce(false);
    const RunTrace byKeys = runOnce(true);
    ASSERT_FALSE(byMouse.messages.empty());
    EXPECT_NE(byMouse.messages.front().find("Approximate Movement Time"), std::string::npos);
    EXPECT_EQ(byKeys.targetIndex, target);
    EXPECT_TRUE(byKeys.drawing == byMouse.drawing) << "the same path drawn";
    EXPECT_EQ(byKeys.result, byMouse.result);
    EXPECT_EQ(byKeys.title, byMouse.title);
    EXPECT_EQ(byKeys.messages, byMouse.messages);
    EXPECT_EQ(byKeys.files, byMouse.files);
    EXPECT_EQ(byKeys.pathDistance, byMouse.pathDistance);
}

TEST_F(MovraKeyboard, TabGoesThroughTheTargetsThenTheReadOnlyResultAndTheAnalysis) {
    frmPath* window = runSimulation({inDir("SampleInterface.xml")});
    ASSERT_NE(window, nullptr);
    activate(window);
    TargetNavigator* targets = window->targets();
    ASSERT_EQ(focused(), targets);
    EXPECT_EQ(targets->current(), 0);
    for (int i = 1; i < 21; ++i) press(Qt::Key_Tab);
    EXPECT_EQ(targets->current(), 20);
    // The arrows go to a neighbour on the screen; Home to the first.
    press(Qt::Key_Home);
    EXPECT_EQ(targets->current(), 0);
    press(Qt::Key_Right);
    EXPECT_EQ(targets->current(), *targetInDirection(readTargets(form->layout()), 0, TargetDirection::Right));
    press(Qt::Key_End);

    // Past the last target: the result box, "Keep earlier runs", the runs, the
    // button, and round.
    QPlainTextEdit* result = window->resultBox();
    auto* runs = window->findChild<QSpinBox*>("spnRuns");
    for (QWidget* next : {static_cast<QWidget*>(result), window->findChild<QWidget*>("chkKeepRuns"),
                          static_cast<QWidget*>(runs),
                          window->findChild<QWidget*>("cmdAnalyse"), static_cast<QWidget*>(targets)}) {
        press(Qt::Key_Tab);
        EXPECT_EQ(focused(), next) << (focused() ? focused()->objectName().toStdString() : "none");
    }
    EXPECT_EQ(targets->current(), 0);

    // The result box takes no typing: A analyses, from there as from the runs box.
    runs->setValue(1);
    result->setFocus(Qt::TabFocusReason);
    press(Qt::Key_A);
    EXPECT_EQ(result->toPlainText(), "");
    QPointer<frmTargetMap> map = window->targetMap();
    ASSERT_TRUE(map);
    activate(window);
    runs->setFocus(Qt::TabFocusReason);
    press(Qt::Key_A);
    EXPECT_EQ(runs->value(), 1);
    EXPECT_TRUE(map.isNull()) << "a new map replaced the first";
    ASSERT_NE(window->targetMap(), nullptr);

    // The map's table is one Tab stop; S sorts it by the current column.
    map = window->targetMap();
    activate(map);
    auto* table = map->findChild<QTableView*>("tblTargets");
    table->setFocus(Qt::TabFocusReason);
    table->setCurrentIndex(table->model()->index(0, 1));
    press(Qt::Key_S);
    EXPECT_EQ(table->horizontalHeader()->sortIndicatorSection(), 1);
    EXPECT_EQ(table->horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
    press(Qt::Key_S);
    EXPECT_EQ(table->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    press(Qt::Key_Tab);
    EXPECT_NE(focused(), table);

    // Esc closes the map, then the window.
    press(Qt::Key_Escape);
    EXPECT_TRUE(map.isNull() || !map->isVisible());
    QPointer<frmPath> path = window;
    activate(window);
    press(Qt::Key_Escape);
    QTRY_VERIFY(path.isNull());
}

TEST_F(MovraKeyboard, TheRecordersCrossMarksCornersAsShiftClicksDo) {
    WriteFailureNotice notice;
    notice.setMessages(&messages);
    frmIfaceLayout window([] { return std::string("Home.bmp"); }, notice);
    window.resize(1280, 800);
    activate(&window);
    CornerCursor* cross = window.cursor();
    ASSERT_EQ(focused(), cross);
    EXPECT_EQ(cross->position(), QPoint(640, 400));

    // To (500, 300): fourteen large steps left, ten up; Enter marks the first corner.
    for (int i = 0; i < 14; ++i) press(Qt::Key_Left, Qt::ShiftModifier);
    for (int i = 0; i < 10; ++i) press(Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(window.windowTitle(), "500,300");
    press(Qt::Key_Return);
    EXPECT_TRUE(window.cornerPending());
    EXPECT_EQ(window.drawing().pixelColor(503, 300), QColor(2, 5, 5));
    EXPECT_TRUE(cross->accessibleDescription().startsWith("First corner at 500, 300"));

    // The opposite corner (420, 260), reached with large and single steps.
    for (int i = 0; i < 7; ++i) press(Qt::Key_Left, Qt::ShiftModifier);
    for (int i = 0; i < 10; ++i) press(Qt::Key_Left);
    for (int i = 0; i < 4; ++i) press(Qt::Key_Up, Qt::ShiftModifier);
    press(Qt::Key_Return);
    EXPECT_FALSE(window.cornerPending());
    EXPECT_EQ(readFileBytes(dataFile("/Home.txt")), "420,260,80,40\r\n");
    EXPECT_EQ(window.drawing().pixelColor(460, 300), QColor(2, 5, 5));

    // The cross stays on the picture.
    for (int i = 0; i < 100; ++i) press(Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(cross->position(), QPoint(420, 0));
}

}  // namespace
}  // namespace velmora::movra::test
