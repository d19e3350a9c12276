// The Describe User form: start state, hand-metric lists and sliders, condition
// boxes, sex options, the level-of-impairment settling, profile reading and
// writing.

#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QAbstractItemView>
#include <QTabBar>
#include <QTabWidget>
#include <QWheelEvent>
#include <functional>
#include <QTest>

#include "common/core/NumberText.h"
#include "common/core/Numbers.h"
#include "movra/tests/ui/MovraUiFixture.h"

namespace velmora::movra::test {
namespace {

using DescribeUserForm = MovraUiTest;

TEST_F(DescribeUserForm, StartsOnPopulationCoverageWithTheMetricsOfA40YearOldMan) {
    EXPECT_EQ(form->windowTitle(), "Describe User");
    auto* tabs = control<QTabWidget>("SSTab1");
    ASSERT_EQ(tabs->count(), 4);
    const char* captions[] = {"&Subjective Controls", "Hand Functions", "Demography", "&Population Coverage"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(tabs->tabText(i), captions[i]);
    EXPECT_EQ(tabs->currentIndex(), 3);

    for (const char* box : {"chkImp(0)", "chkImp(1)", "chkImp(2)"}) EXPECT_FALSE(control<QCheckBox>(box)->isChecked());
    EXPECT_EQ(control<QSlider>("sldCoverage")->value(), 0);
    EXPECT_EQ(control<QLabel>("lblcoverage")->text(), "0%");

    EXPECT_EQ(control<QComboBox>("cmbExp")->currentText(), "Expert");
    EXPECT_EQ(control<QComboBox>("cmbAge")->currentText(), "40");
    EXPECT_TRUE(control<QRadioButton>("Option1")->isChecked());
    EXPECT_EQ(control<QLineEdit>("txtheight")->text(), "165");
    EXPECT_TRUE(control<QRadioButton>("optMouse")->isChecked());
    EXPECT_FALSE(control<QCheckBox>("chkAdaptation(3)")->isEnabled());

    const UserValues& user = form->userValues();
    EXPECT_EQ(user.Sex, "M");
    EXPECT_EQ(user.Age, 40);
    EXPECT_EQ(user.Height, 165);
    EXPECT_NEAR(user.GS, 63.48, 1e-9);
    EXPECT_NEAR(user.TPS, 8.8872, 1e-9);
    EXPECT_EQ(user.Tremor, 25);
    EXPECT_EQ(control<QComboBox>("cmbGS")->currentText(), " 63");
    EXPECT_EQ(control<QSlider>("sldGS")->value(), 63);
    EXPECT_EQ(control<QComboBox>("cmbTPS")->currentText(), " 8");
    EXPECT_EQ(control<QSlider>("sldTPS")->value(), 9);
    EXPECT_EQ(control<QComboBox>("cmbTremor")->currentText(), "25");
    EXPECT_EQ(control<QComboBox>("cmbROMW")->currentText().toStdString(), numberText(intFloor(user.ROMW)));
    EXPECT_EQ(control<QSlider>("sldROMW")->value(), int(intFloor(user.ROMW)));

    struct List {
        const char* combo;
        const char* slider;
        int last;
    };
    for (const List& l : {List{"cmbGS", "sldGS", 80}, List{"cmbTPS", "sldTPS", 20}, List{"cmbROMW", "sldROMW", 150},
                          List{"cmbROMFA", "sldROMFA", 150}, List{"cmbTremor", "sldTremor", 999}}) {
        auto* combo = control<QComboBox>(l.combo);
        EXPECT_EQ(combo->count(), l.last + 1) << l.combo;
        EXPECT_EQ(combo->itemText(l.last), QString::number(l.last)) << l.combo;
        EXPECT_EQ(control<QSlider>(l.slider)->maximum(), l.last) << l.slider;
    }
    EXPECT_EQ(control<QComboBox>("cmbAge")->count(), 101);
    for (const char* bar : {"ScrCP", "ScrPark", "ScrPolio"}) {
        EXPECT_FALSE(control<QScrollBar>(bar)->isEnabled()) << bar;
        EXPECT_EQ(control<QScrollBar>(bar)->maximum(), 10) << bar;
    }
}

TEST_F(DescribeUserForm, ListTextMovesOnlyTheSliderWhileAUserMovedSliderSetsTheMetric) {
    struct Case {
        const char* text;
        int slider;  // -1: the slider stays where it was
    };
    const Case cases[] = {{"70", 70}, {" 40.5 ", 40}, {"41.5", 42}, {"abc", -1}, {"   ", -1}, {"", -1}};
    auto* slider = control<QSlider>("sldGS");
    for (const Case& c : cases) {
        slider->setValue(12);
        typeInto("cmbGS", c.text);
        EXPECT_EQ(slider->value(), c.slider < 0 ? 12 : c.slider) << '"' << c.text << '"';
        EXPECT_NEAR(form->userValues().GS, 63.48, 1e-9) << "the list never sets the metric";
    }

    // The user's own slider move writes the list and the metric.
    auto* tremor = control<QSlider>("sldTremor");
    tremor->setValue(300);
    tremor->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(form->userValues().Tremor, 301);
    EXPECT_EQ(control<QComboBox>("cmbTremor")->currentText(), "301");
}

TEST_F(DescribeUserForm, RunSimulationTakesGripAndWristFromTheSlidersButNotTheTremor) {
    typeInto("cmbGS", "70");
    typeInto("cmbTremor", "900");
    EXPECT_EQ(control<QSlider>("sldGS")->value(), 70);
    EXPECT_EQ(control<QSlider>("sldTremor")->value(), 900);
    EXPECT_NEAR(form->userValues().GS, 63.48, 1e-9);

    dialog.queueCancel();
    form->runSimulation();
    EXPECT_EQ(form->userValues().GS, 70);
    EXPECT_EQ(form->userValues().ROMW, control<QSlider>("sldROMW")->value());
    EXPECT_EQ(form->userValues().Tremor, 25);
    EXPECT_EQ(messages.lastText(), "Please choose an interface image");
    EXPECT_EQ(messages.shown().back().title, "Movra");
}

TEST_F(DescribeUserForm, ConditionBoxEnablesItsSeverityAndTheHandMetricsFollow) {
    auto* box = control<QCheckBox>("chkCerebral");
    auto* bar = control<QScrollBar>("ScrCP");
    box->click();
    EXPECT_TRUE(bar->isEnabled());
    EXPECT_EQ(form->userValues().Tremor, 50) << "Cerebral Palsy at 0 gives 50, not 25";
    bar->setValue(4);
    EXPECT_NEAR(form->userValues().GS, 63.48 * std::exp(-1.4), 1e-9);
    EXPECT_EQ(control<QComboBox>("cmbGS")->currentText(), " 15");
    EXPECT_EQ(control<QSlider>("sldGS")->value(), 16);
    EXPECT_EQ(form->userValues().Tremor, 170);

    box->click();
    EXPECT_FALSE(bar->isEnabled());
    EXPECT_EQ(bar->value(), 4) << "unticking keeps the severity";
    EXPECT_NEAR(form->userValues().GS, 63.48, 1e-9);
    EXPECT_EQ(form->userValues().Tremor, 25);
}

TEST_F(DescribeUserForm, SexOptionsActOnFocus) {
    focus(control<QRadioButton>("Option2"));
    EXPECT_TRUE(control<QRadioButton>("Option2")->isChecked());
    EXPECT_EQ(form->userValues().Sex, "F");
    EXPECT_NEAR(form->userValues().GS, 33.88, 1e-9);
    EXPECT_EQ(control<QComboBox>("cmbGS")->currentText(), " 33");
    EXPECT_EQ(control<QSlider>("sldGS")->value(), 34);

    focus(control<QRadioButton>("Option1"));
    EXPECT_EQ(form->userValues().Sex, "M");
    EXPECT_NEAR(form->userValues().GS, 63.48, 1e-9);

    // Focus coming back with the window is no choice: a loaded grip strength stays.
    form->userValues().GS = 38;
    focus(control<QRadioButton>("Option1"), Qt::ActiveWindowFocusReason);
    EXPECT_EQ(form->userValues().GS, 38);
    control<QRadioButton>("Option1")->setChecked(true);
    focus(control<QRadioButton>("Option1"), Qt::MouseFocusReason);
    EXPECT_NEAR(form->userValues().GS, 63.48, 1e-9);
}

// A wheel turned over a widget by `steps` notches towards the user.
void turnWheelOver(QWidget* widget, int steps) {
    const QPointF at = QRectF(widget->rect()).center();
    QWheelEvent wheel(at, widget->mapToGlobal(at), QPoint(), QPoint(0, -120 * steps), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &wheel);
}

class AgeList : public DescribeUserForm {
protected:
    void SetUp() override {
        DescribeUserForm::SetUp();
        openDemography();
    }
    // A fresh form, shown, on the Demography page with the focus in the age box.
    void openDemography() {
        form = std::make_unique<frmParam>(MovraServices{&messages, &dialog, &source});
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        age = control<QComboBox>("cmbAge");
        auto* tabs = control<QTabWidget>("SSTab1");
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(2).center());
        ASSERT_EQ(tabs->currentIndex(), 2);
        // Looking at the page hands the box the focus.
        if (!age->hasFocus()) age->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(age->hasFocus());
    }
    QComboBox* age = nullptr;
};

TEST_F(AgeList, AnEditThatMerelyFinishesComputesNothing) {
    struct Case {
        const char* what;
        std::function<void()> finish;
        bool runs = false;  // Run Simulation
    };
    const Case cases[] = {
        {"Enter", [this] { QTest::keyClick(age, Qt::Key_Return); }},
        {"a click in the height box", [this] { QTest::mouseClick(control<QLineEdit>("txtheight"), Qt::LeftButton); }},
        {"another page", [this] {
             QTabBar* bar = control<QTabWidget>("SSTab1")->tabBar();
             QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
         }},
        {"Run Simulation", [this] {
             dialog.queueCancel();
             QTest::mouseClick(control<QPushButton>("Command1"), Qt::LeftButton);
         }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        openDemography();
        const double romw = form->userValues().ROMW;
        dragTo(control<QSlider>("sldGS"), 70);
        ASSERT_EQ(form->userValues().GS, 70);
        c.finish();
        EXPECT_EQ(form->userValues().GS, 70);
        EXPECT_EQ(control<QSlider>("sldGS")->value(), 70);
        // Run Simulation takes the wrist range from its slider: floored, not drawn afresh.
        EXPECT_EQ(form->userValues().ROMW, c.runs ? std::floor(romw) : romw) << "no fresh deviate";
        EXPECT_EQ(age->currentText(), "40");
    }

    // A loaded profile's metrics stay the same way.
    openDemography();
    form->loadProfileFile(writeProfile("p.xml", "<Age>61</Age><Sex>M</Sex><Height>170</Height>",
                                       "<GS>16</GS><ROMW>62</ROMW><Tremor>200</Tremor>"));
    age->setFocus(Qt::TabFocusReason);
    QTest::mouseClick(control<QLineEdit>("txtheight"), Qt::LeftButton);
    EXPECT_EQ(form->userValues().GS, 16);
    EXPECT_EQ(form->userValues().ROMW, 62);
    EXPECT_EQ(form->userValues().Tremor, 200);

    // Typing an age computes nothing either.
    age->setFocus(Qt::TabFocusReason);
    typeInto("cmbAge", "30");
    EXPECT_EQ(form->userValues().GS, 16);
    EXPECT_EQ(form->userValues().Age, 61);
}

TEST_F(AgeList, AChoiceFromTheListComputes) {
    struct Case {
        const char* what;
        std::function<void()> choose;
        int age;
    };
    const Case cases[] = {
        {"arrow key", [this] { QTest::keyClick(age, Qt::Key_Down); }, 41},
        {"wheel over the focused box", [this] { turnWheelOver(age, 1); }, 41},
        {"popup", [this] {
             age->showPopup();
             QAbstractItemView* view = age->view();
             view->setCurrentIndex(view->model()->index(30, 0));
             QTest::keyClick(view, Qt::Key_Return);
         }, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        openDemography();
        age->setCurrentIndex(40);
        dragTo(control<QSlider>("sldGS"), 70);
        c.choose();
        EXPECT_EQ(age->currentText(), QString::number(c.age));
        EXPECT_EQ(form->userValues().Age, c.age);
        EXPECT_NEAR(form->userValues().GS, 165 * 0.38 + 24.38 - c.age * 0.59, 1e-9);
    }

    // Without the focus the wheel leaves the box and the metrics alone.
    openDemography();
    QTest::mouseClick(control<QLineEdit>("txtheight"), Qt::LeftButton);
    dragTo(control<QSlider>("sldGS"), 70);
    turnWheelOver(age, 1);
    EXPECT_EQ(age->currentText(), "40");
    EXPECT_EQ(form->userValues().GS, 70);
}

// Coming back to the Demography page hands the focus to the option clicked
// there before; that is the page's doing, not a choice of the user's.
TEST_F(DescribeUserForm, ReturningToTheDemographyPageChoosesNoSexOption) {
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    auto* tabs = control<QTabWidget>("SSTab1");
    auto* female = control<QRadioButton>("Option2");
    tabs->setCurrentIndex(2);
    QTest::mouseClick(female, Qt::LeftButton);
    EXPECT_EQ(form->userValues().Sex, "F");

    tabs->setCurrentIndex(3);
    form->userValues().GS = 38;  // as a default profile would set it
    tabs->setCurrentIndex(2);
    ASSERT_EQ(QApplication::focusWidget(), female);
    EXPECT_EQ(form->userValues().GS, 38);

    // Arrow keys between the options still choose.
    QTest::keyClick(female, Qt::Key_Left);
    EXPECT_EQ(form->userValues().Sex, "M");
    EXPECT_NEAR(form->userValues().GS, 63.48, 1e-9);
}

TEST_F(DescribeUserForm, LevelsOfImpairmentSettleOnThreeSelectionsAndLoadTheirProfiles) {
    QCheckBox* level[] = {control<QCheckBox>("chkImp(0)"), control<QCheckBox>("chkImp(1)"),
                          control<QCheckBox>("chkImp(2)")};
    auto* slider = control<QSlider>("sldCoverage");
    struct Step {
        const char* what;
        int click;     // level box the user clicks, or -1
        int dragTo;    // slider position the user drags to, or -1
        bool marks[3];
        int coverage;
        const char* profile;
    };
    const Step steps[] = {
        {"Severe from nothing: 11 settles on Mild", 2, -1, {true, false, false}, 18, "MildMovra.xml"},
        {"then Moderate: 89", 1, -1, {true, true, false}, 89, "ModerateMovra.xml"},
        {"unticking Mild: 71 settles back", 0, -1, {true, true, false}, 89, "ModerateMovra.xml"},
        {"unticking Moderate: 18", 1, -1, {true, false, false}, 18, "MildMovra.xml"},
        {"unticking the only Mild: 0 settles on Mild", 0, -1, {true, false, false}, 18, "MildMovra.xml"},
        {"slider to 50 snaps to 89", -1, 50, {true, true, false}, 89, "ModerateMovra.xml"},
        {"slider to 90: all three", -1, 90, {true, true, true}, 100, "SevereMovra.xml"},
        {"slider to 18: Mild", -1, 18, {true, false, false}, 18, "MildMovra.xml"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.click >= 0) level[s.click]->click();
        if (s.dragTo >= 0) dragTo(slider, s.dragTo);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(level[i]->isChecked(), s.marks[i]) << "box " << i;
        EXPECT_EQ(slider->value(), s.coverage);
        EXPECT_EQ(control<QLabel>("lblcoverage")->text(), QString::number(s.coverage) + " %");
        EXPECT_EQ(form->profileSession().profileFile(), dataFile(std::string("/DefaultProfiles/") + s.profile));
    }

    // A page step of the slider settles at once, as a click does.
    slider->setValue(0);
    slider->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(slider->value(), 18);
}

TEST_F(DescribeUserForm, DefaultProfilesDescribeEachLevel) {
    struct Level {
        int coverage;
        const char* condition;
        double gs;
        int tremor;
    };
    for (const Level& l : {Level{18, "chkCerebral", 34, 110}, Level{89, "chkCerebral", 16, 200},
                           Level{100, "chkPark", 7, 740}}) {
        form->settleCoverage(l.coverage);
        EXPECT_TRUE(control<QCheckBox>(l.condition)->isChecked()) << l.coverage;
        EXPECT_EQ(form->userValues().GS, l.gs) << l.coverage;
        EXPECT_EQ(form->userValues().Tremor, l.tremor) << l.coverage;
        EXPECT_EQ(control<QComboBox>("cmbGS")->currentText(), QString(" %1").arg(l.gs));
    }
}

TEST_F(DescribeUserForm, ProfileReaderRules) {
    const std::string cp = "<Disease><Name>Cerebral Palsy</Name><Severity>4</Severity></Disease>";
    const std::string general = "<Age>50</Age><Sex>M</Sex><Height>180</Height>";
    struct Case {
        const char* what;
        std::string mobility;
        bool cerebral;
        int severity;
        double gs;  // < 0: computed from age, height and condition
        int romw;   // < 0: computed
    };
    const double computed = -1;
    const Case cases[] = {
        {"metrics read with more than two children", cp + "<GS>63.48</GS><ROMW>62.5</ROMW><Tremor>300</Tremor>", true, 4,
         63.48, 62},
        {"63.5 rounds to 64", cp + "<GS>40</GS><ROMW>63.5</ROMW><Tremor>300</Tremor>", true, 4, 40, 64},
        {"Disease only: computed", cp, true, 4, computed, -1},
        {"Disease and GS only: computed", cp + "<GS>70</GS>", true, 4, computed, -1},
        {"Disease not first: no condition", "<GS>40</GS>" + cp + "<ROMW>90</ROMW><Tremor>25</Tremor>", false, 0, 40,
         90},
        {"severity beyond the bar: box ticked, bar unchanged",
         "<Disease><Name>Cerebral Palsy</Name><Severity>15</Severity></Disease><GS>5</GS><ROMW>5</ROMW>"
         "<Tremor>5</Tremor>",
         true, 0, 5, 5},
        {"unknown condition", "<Disease><Name>cerebral palsy</Name><Severity>4</Severity></Disease>", false, 0,
         computed, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        form = std::make_unique<frmParam>(MovraServices{&messages, &dialog, &source});
        form->loadProfileFile(writeProfile("p.xml", general, c.mobility));
        EXPECT_EQ(control<QCheckBox>("chkCerebral")->isChecked(), c.cerebral);
        EXPECT_EQ(control<QScrollBar>("ScrCP")->value(), c.severity);
        EXPECT_EQ(form->userValues().Age, 50);
        EXPECT_EQ(form->userValues().Height, 180);
        EXPECT_EQ(control<QComboBox>("cmbAge")->currentText(), "50");
        EXPECT_EQ(control<QLineEdit>("txtheight")->text(), "180");
        const double factor = c.cerebral ? std::exp(-0.35 * c.severity) : 1.0;
        const double expectedGS = c.gs < 0 ? (180 * 0.38 + 24.38 - 50 * 0.59) * factor : c.gs;
        EXPECT_NEAR(form->userValues().GS, expectedGS, 1e-9);
        if (c.romw >= 0) {
            EXPECT_EQ(form->userValues().ROMW, c.romw);
        }
        EXPECT_EQ(control<QComboBox>("cmbGS")->currentText().toStdString(), numberText(intFloor(expectedGS)));
    }
}

TEST_F(DescribeUserForm, ProfileReaderOnlyEverTicksAndKeepsAnOddSexCode) {
    form->loadProfileFile(writeProfile("cp.xml", "<Age>40</Age><Sex>M</Sex><Height>165</Height>",
                                       "<Disease><Name>Cerebral Palsy</Name><Severity>3</Severity></Disease>"));
    form->loadProfileFile(writeProfile("polio.xml", "<Age>40</Age><Sex>X</Sex><Height>165</Height>",
                                       "<Disease><Name>Polio</Name><Severity>6</Severity></Disease>"));
    EXPECT_TRUE(control<QCheckBox>("chkCerebral")->isChecked());
    EXPECT_TRUE(control<QCheckBox>("chkPolio")->isChecked());
    EXPECT_EQ(control<QScrollBar>("ScrCP")->value(), 3);
    EXPECT_EQ(control<QScrollBar>("ScrPolio")->value(), 6);
    EXPECT_EQ(form->userValues().Sex, "X");
    EXPECT_TRUE(control<QRadioButton>("Option2")->isChecked());
}

TEST_F(DescribeUserForm, LoadButtonCancelledFirstReadsDemoUserFromTheCurrentFolder) {
    CurrentDirectory here(dir.path());
    dialog.queueCancel();
    control<QPushButton>("cmdLoad")->click();
    EXPECT_EQ(form->profileSession().profileFile(), "DemoUser.xml");
    EXPECT_EQ(control<QTabWidget>("SSTab1")->currentIndex(), 1);
    EXPECT_TRUE(control<QCheckBox>("chkPark")->isChecked());
    EXPECT_EQ(control<QScrollBar>("ScrPark")->value(), 3);
    EXPECT_EQ(form->userValues().GS, 38);
    EXPECT_EQ(form->userValues().ROMW, 110);
    EXPECT_EQ(form->userValues().Tremor, 300);
    EXPECT_EQ(dialog.shown().back().filter, "XML Files (*.xml,*.xsl)|*.xml;*xsl");
    EXPECT_EQ(messages.count(), 0u);
}

TEST_F(DescribeUserForm, SaveWritesRoundedMetricsAndTheFirstTickedCondition) {
    struct Case {
        double gs;
        double romw;
        const char* tick;  // condition boxes ticked before saving ("" for none)
        const char* name;
        const char* severity;
        const char* gsText;
        const char* romwText;
    };
    const Case cases[] = {
        {63.5, 62.5, "", "Parkinson's Disease", "3", "64", "62"},  // template's condition kept
        {62.5, 63.5, "chkPolio", "Polio", "2", "62", "64"},
        {10, 20, "chkPolio chkCerebral", "Cerebral Palsy", "7", "10", "20"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gsText);
        form = std::make_unique<frmParam>(MovraServices{&messages, &dialog, &source});
        for (const QString& name : QString(c.tick).split(' ', Qt::SkipEmptyParts)) {
            control<QCheckBox>(name.toUtf8().constData())->click();
        }
        control<QScrollBar>("ScrCP")->setValue(7);
        control<QScrollBar>("ScrPolio")->setValue(2);
        form->userValues().GS = c.gs;
        form->userValues().ROMW = c.romw;
        form->userValues().Tremor = 123;
        const std::string out = inDir("saved" + std::to_string(n++) + ".xml");
        dialog.queueChoice(out);
        form->saveUserProfile();

        ProfileDocument saved;
        ASSERT_TRUE(saved.load(out).ok);
        EXPECT_EQ(saved.text("//User/Mobility/GS"), c.gsText);
        EXPECT_EQ(saved.text("//User/Mobility/ROMW"), c.romwText);
        EXPECT_EQ(saved.text("//User/Mobility/Tremor"), "123");
        EXPECT_EQ(saved.text("//User/General/Age"), "40");
        EXPECT_EQ(saved.text("//User/General/Sex"), "M");
        EXPECT_EQ(saved.text("//User/Mobility/Disease/Name"), c.name);
        EXPECT_EQ(saved.text("//User/Mobility/Disease/Severity"), c.severity);
        EXPECT_EQ(saved.text("//User/Visual/CB"), "Deuteranopia") << "other sections pass through";
        EXPECT_EQ(form->profileSession().profileFile(), out);
    }
}

}  // namespace
}  // namespace velmora::movra::test
