// Audrin from the keyboard and for a screen reader: names on every control, the
// form opening on its tab bar, the severity bars moved by keys, the audiogram
// chart's values in words, and Esc on the batch window; real key events.

#include <QPointer>
#include <QRadioButton>
#include <QTabBar>

#include "audrin/tests/ui/AudrinUiFixture.h"
#include "audrin/ui/AudiogramChart.h"
#include "common/testsupport/AccessibilityChecks.h"
#include "common/testsupport/KeyboardDriving.h"

namespace velmora::audrin::test {
namespace {

using Problems = std::vector<std::string>;
using velmora::test::activate;
using velmora::test::focused;
using velmora::test::press;
using velmora::test::accessibilityProblems;

class AudrinKeyboard : public ParamFormTest {};

TEST_F(AudrinKeyboard, EveryControlIsNamedAndTheFormOpensOnItsTabBar) {
    EXPECT_EQ(accessibilityProblems(form), Problems{});
    activate(&form);
    EXPECT_EQ(focused(), child<QTabWidget>("SSTab1")->tabBar());
    EXPECT_EQ(child<QTabWidget>("SSTab1")->currentIndex(), 2);

    form.openBatch();
    QPointer<frmBatch> batch = form.batchWindow();
    ASSERT_TRUE(batch);
    EXPECT_EQ(accessibilityProblems(*batch), Problems{});
    activate(batch);
    press(Qt::Key_Escape);
    EXPECT_TRUE(batch.isNull() || !batch->isVisible());
}

TEST_F(AudrinKeyboard, TheSeverityBarMovesByKeysAndTheChartSaysTheAudiogram) {
    activate(&form);
    // To the first page from the tab bar, then to SensoriNeural.
    press(Qt::Key_Left);
    press(Qt::Key_Left);
    ASSERT_EQ(child<QTabWidget>("SSTab1")->currentIndex(), 0);
    child<QRadioButton>("optSens")->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Space);
    ASSERT_TRUE(child<QRadioButton>("optSens")->isChecked());

    press(Qt::Key_Tab);
    ASSERT_EQ(focused(), bar("ScrSens"));
    for (int i = 0; i < 4; ++i) press(Qt::Key_Right);
    EXPECT_EQ(bar("ScrSens")->value(), 5);
    EXPECT_EQ(bar("ScrSens")->accessibleDescription(), "5 of 10, from mild to severe");
    EXPECT_EQ(audiogram(), (std::vector<int>{6, 6, 4, 4, 3}));
    EXPECT_EQ(slider("sld2k")->accessibleDescription(), "level 4 of 10, 60 dB of loss");
    EXPECT_EQ(form.findChild<AudiogramChart*>()->accessibleDescription(),
              "Hearing loss by frequency: 500 Hz 40 dB, 1000 Hz 40 dB, 2000 Hz 60 dB, 4000 Hz 60 dB, 8000 Hz 70 dB.");
    press(Qt::Key_Home);
    EXPECT_EQ(bar("ScrSens")->value(), 1);
}

}  // namespace
}  // namespace velmora::audrin::test
