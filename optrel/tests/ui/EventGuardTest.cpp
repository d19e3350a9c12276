// A failure no handler expects (here: the file dialog cannot be built) is
// reported by the program's event guard; Optrel keeps its settings and goes on.

#include <QPushButton>
#include <QTest>

#include "common/testsupport/TempDir.h"
#include "optrel/tests/ui/FormFixture.h"

namespace velmora::optrel::test {
namespace {

using velmora::test::EventGuardScope;
using OptrelEventGuard = FormFixture;

TEST_F(OptrelEventGuard, AFailingLoadIsReportedAndTheFormGoesOn) {
    const int page = currentPage();
    const int severity = value("ScrollDR");
    const std::string profile = form.profileSession().profileFile();

    EventGuardScope guard(messages);
    dialog.queueFailure();
    QTest::mouseClick(child<QPushButton>("cmdLoad"), Qt::LeftButton);
    EventGuardScope::deliverReports();
    ASSERT_EQ(messages.count(), 1u);
    EXPECT_EQ(messages.lastText().rfind("\"Load User Profile\" could not be completed: there was not enough memory", 0),
              0u)
        << messages.lastText();
    EXPECT_EQ(currentPage(), page);
    EXPECT_EQ(value("ScrollDR"), severity);
    EXPECT_EQ(form.profileSession().profileFile(), profile);

    // The same button works the next time.
    dialog.queueChoice(velmora::test::sourceDataFile("common/DemoUser.xml"));
    QTest::mouseClick(child<QPushButton>("cmdLoad"), Qt::LeftButton);
    EventGuardScope::deliverReports();
    EXPECT_EQ(messages.count(), 1u) << messages.lastText();
    EXPECT_EQ(currentPage(), 1);
    EXPECT_EQ(value("ScrollDR"), 2);
}

}  // namespace
}  // namespace velmora::optrel::test
