// Optrel from the keyboard and for a screen reader: names on every control, the
// severity bars, the colour-blindness answer's arrow keys, and the gaze cursor of
// the simulation window, driven by real key events.

#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>

#include "common/testsupport/AccessibilityChecks.h"
#include "common/testsupport/KeyboardDriving.h"
#include "optrel/tests/ui/SessionFixture.h"

namespace velmora::optrel::test {
namespace {

using Problems = std::vector<std::string>;
using velmora::test::activate;
using velmora::test::focused;
using velmora::test::press;

class KeyboardFixture : public SessionFixture {
protected:
    bool onAnswer() { return focused() == opt("Option1") || focused() == opt("Option2"); }
    bool anyCondition() {
        for (const char* name : {"optWetMacGen", "optDryMacGen", "optDR", "optTV"})
            if (checked(name)) return true;
        return false;
    }
};

TEST_F(KeyboardFixture, EveryControlIsNamedAndTheFormOpensWithTheFocusOnItsTabBar) {
    EXPECT_EQ(velmora::test::accessibilityProblems(form), Problems{});
    activate(&form);
    EXPECT_EQ(focused(), child<QTabWidget>("SSTab1")->tabBar());

    frmScreen* screen = demonstrate(busyPicture("shot.bmp", 640, 480));
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(velmora::test::accessibilityProblems(*screen), Problems{});
}

TEST_F(KeyboardFixture, TheSeverityBarsTakeTabAndTheArrowKeysMoveThem) {
    activate(&form);
    child<QTabWidget>("SSTab1")->setCurrentIndex(0);
    opt("optWetMacGen")->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Space);
    ASSERT_TRUE(checked("optWetMacGen"));

    press(Qt::Key_Tab);
    ASSERT_EQ(focused(), scale("ScrollWetMacGen"));
    press(Qt::Key_Right);
    EXPECT_EQ(value("ScrollWetMacGen"), 2);
    // The preset follows the bar: acuity 6/(Int(e^0.8) + 6), distortion at the severity.
    EXPECT_EQ(value("ScrollAcuity2"), 8);
    EXPECT_EQ(value("ScrollDistortion"), 2);
    press(Qt::Key_End);
    EXPECT_EQ(value("ScrollWetMacGen"), 20);
    EXPECT_TRUE(checked("chkFieldLossC"));
    EXPECT_EQ(scale("ScrollWetMacGen")->accessibleDescription(), "20 of 20, from mild to severe");
}

TEST_F(KeyboardFixture, ArrowKeysOnTheColourBlindnessAnswerNeverChooseAHiddenCondition) {
    activate(&form);
    click("optWetMacGen");  // clears the answer: neither Yes nor No is chosen now
    ASSERT_FALSE(checked("Option1") || checked("Option2"));
    auto* tabs = child<QTabWidget>("SSTab1");
    tabs->setCurrentIndex(3);
    tabs->tabBar()->setFocus(Qt::TabFocusReason);

    // Tab reaches the answer although neither option is chosen.
    for (int i = 0; i < 6 && !onAnswer(); ++i) press(Qt::Key_Tab);
    ASSERT_TRUE(onAnswer()) << focused()->objectName().toStdString();

    // The arrows stay on this page's options and choose nothing while nothing is chosen.
    for (Qt::Key arrow : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Up, Qt::Key_Right, Qt::Key_Left, Qt::Key_Down}) {
        press(arrow);
        EXPECT_TRUE(onAnswer()) << "the focus left the page's options for " << focused()->objectName().toStdString();
        EXPECT_TRUE(checked("optWetMacGen"));
        EXPECT_EQ(form.diseaseName(), "Wet Maccular Degeneration");
    }

    // Space chooses the answer, which clears the condition, as one group does.
    auto* answer = qobject_cast<QRadioButton*>(focused());
    press(Qt::Key_Space);
    EXPECT_TRUE(answer->isChecked());
    EXPECT_FALSE(anyCondition());
    // From a chosen answer the arrows move the choice, between Yes and No only.
    for (Qt::Key arrow : {Qt::Key_Up, Qt::Key_Down, Qt::Key_Down, Qt::Key_Up}) {
        press(arrow);
        EXPECT_TRUE(onAnswer());
        EXPECT_TRUE(qobject_cast<QRadioButton*>(focused())->isChecked());
        EXPECT_FALSE(anyCondition());
    }
}

TEST_F(KeyboardFixture, TheGazeCursorAppliesTheEffectsExactlyAsADoubleClickThere) {
    click("ChkCluster(2)");  // acuity 6/10, contrast 60, distortion 3
    click("chkDarkPatches");
    setValue("ScrollDP", 10);
    frmScreen* screen = demonstrate(busyPicture("shot.bmp", 1280, 800));
    ASSERT_NE(screen, nullptr);
    const std::string prepared = workBytes();
    QWidget* picture = screen->pictureArea();

    // The first arrow puts the cursor at the centre; then steps of 10, with Shift 100.
    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        GazePoint expected;
    };
    const Step steps[] = {
        {Qt::Key_Right, Qt::NoModifier, {640, 400}},  {Qt::Key_Right, Qt::NoModifier, {650, 400}},
        {Qt::Key_Down, Qt::ShiftModifier, {650, 500}}, {Qt::Key_Left, Qt::NoModifier, {640, 500}},
        {Qt::Key_Up, Qt::NoModifier, {640, 490}},
    };
    for (const Step& step : steps) {
        QTest::keyClick(picture, step.key, step.modifiers);
        EXPECT_EQ(screen->gazePoint(), step.expected);
    }
    QTest::keyClick(picture, Qt::Key_Return);
    const std::string byEnter = workBytes();
    ASSERT_NE(byEnter, prepared);
    const std::string description = picture->accessibleDescription().toStdString();
    EXPECT_NE(description.find("the last at 640, 490: distortion 3 of 20, blur radius 4 pixels, contrast 60 %, "
                               "scotomas 10 of 20"),
              std::string::npos)
        << description;

    // The pointer's double-click at the same point, on the picture as prepared.
    QTest::keyClick(screen, Qt::Key_R);
    ASSERT_EQ(workBytes(), prepared);
    doubleClick(screen, {640, 490});
    EXPECT_EQ(workBytes(), byEnter);

    // Space applies as Enter does.
    QTest::keyClick(screen, Qt::Key_R);
    QTest::keyClick(picture, Qt::Key_Space);
    EXPECT_EQ(workBytes(), byEnter);

    // The cursor stays on the picture.
    for (int i = 0; i < 10; ++i) QTest::keyClick(picture, Qt::Key_Left, Qt::ShiftModifier);
    for (int i = 0; i < 10; ++i) QTest::keyClick(picture, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(screen->gazePoint(), (GazePoint{0, 799}));
}

TEST_F(KeyboardFixture, TheSimulationWindowTakesTheKeysOnItsPictureAndEscClosesIt) {
    frmScreen* screen = demonstrate(busyPicture("shot.bmp", 640, 480));
    ASSERT_NE(screen, nullptr);
    activate(&*screen);
    EXPECT_EQ(focused(), screen->pictureArea());
    // Tab goes on to the strip under the picture, in its order, and round.
    for (const char* next : {"chkFollowGaze", "cmdReset", "cmdSaveAs", "picScreen"}) {
        press(Qt::Key_Tab);
        EXPECT_EQ(focused()->objectName(), next);
    }
    press(Qt::Key_Escape);
    EXPECT_FALSE(screen->isVisible());
}

}  // namespace
}  // namespace velmora::optrel::test
