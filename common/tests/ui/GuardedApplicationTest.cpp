#include <new>
#include <stdexcept>

#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "common/testsupport/QtTestApp.h"
#include "common/testsupport/ScriptedDialogs.h"
#include "common/ui/GuardedApplication.h"

using namespace velmora;

namespace {

// A window whose button's action and whose double-click handler fail.
struct FailingWindow : QWidget {
    QPushButton* button = new QPushButton("&Run Simulation", this);
    int runs = 0;
    FailingWindow() {
        setWindowTitle("Navigation Path");
        (new QVBoxLayout(this))->addWidget(button);
        QObject::connect(button, &QPushButton::clicked, [this] {
            ++runs;
            throw std::bad_alloc();
        });
    }
    void mouseDoubleClickEvent(QMouseEvent*) override { throw std::runtime_error("the path file is locked."); }
};

}  // namespace

TEST(GuardedApplication, NamesTheActionFromTheControlOrTheWindow) {
    test::qtApp();
    QWidget window;
    window.setWindowTitle("Navigation Path");
    auto* button = new QPushButton("&Load User Profile", &window);
    auto* caption = new QLabel("Motor Impairment Simulator", &window);
    auto* picture = new QLabel(&window);
    auto* longText = new QLabel(QString(80, 'x'), &window);
    struct Row {
        QObject* receiver;
        QEvent::Type type;
        std::string expected;
    };
    const Row rows[] = {
        {button, QEvent::MouseButtonRelease, "\"Load User Profile\""},
        {button, QEvent::KeyRelease, "\"Load User Profile\""},
        {caption, QEvent::MouseButtonRelease, "\"Motor Impairment Simulator\""},
        {picture, QEvent::MouseButtonRelease, "the click in \"Navigation Path\""},
        {longText, QEvent::MouseButtonRelease, "the click in \"Navigation Path\""},
        {&window, QEvent::MouseButtonDblClick, "the double-click in \"Navigation Path\""},
        {&window, QEvent::Paint, "the drawing in \"Navigation Path\""},
        {nullptr, QEvent::KeyPress, "the key press"},
    };
    for (const Row& row : rows) EXPECT_EQ(describeEventAction(row.receiver, row.type), row.expected);
}

TEST(GuardedApplication, MessageGivesTheActionTheReasonAndThatTheProgramGoesOn) {
    const std::bad_alloc noMemory;
    const std::runtime_error empty("");
    EXPECT_EQ(failureMessage("\"Run Simulation\"", describeFailureReason(&noMemory), "Audrin"),
              "\"Run Simulation\" could not be completed: there was not enough memory for it.\n\n"
              "Audrin goes on running.");
    EXPECT_EQ(failureMessage("the double-click in \"Navigation Path\"", describeFailureReason(&empty), "Movra"),
              "The double-click in \"Navigation Path\" could not be completed: an unknown error.\n\n"
              "Movra goes on running.");
    EXPECT_EQ(failureMessage("the key press", "the file is locked.", ""),
              "The key press could not be completed: the file is locked.\n\nThe program goes on running.");
}

TEST(GuardedApplication, AFailingHandlerIsReportedOnceAndTheProgramGoesOn) {
    QApplication& app = test::qtApp();
    test::ScriptedMessages messages;
    FailingWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    {
        test::EventGuardScope guard(messages);
        QTest::mouseClick(window.button, Qt::LeftButton);
        // A second failure before the first report is shown does not stack a second message.
        QTest::mouseClick(window.button, Qt::LeftButton);
        EXPECT_EQ(messages.count(), 0u) << "shown only once the failed event is left";
        test::EventGuardScope::deliverReports();
        ASSERT_EQ(messages.count(), 1u);
        EXPECT_EQ(messages.shown()[0].title, app.applicationName().toStdString());
        EXPECT_EQ(messages.shown()[0].icon, MessageIcon::Error);
        EXPECT_EQ(messages.lastText().rfind("\"Run Simulation\" could not be completed: there was not enough memory", 0),
                  0u)
            << messages.lastText();

        // The window still takes events: a key press on the button runs it again.
        window.button->setFocus();
        QTest::keyClick(window.button, Qt::Key_Space);
        QTest::mouseDClick(&window, Qt::LeftButton, {}, QPoint(2, 2));
        test::EventGuardScope::deliverReports();
        EXPECT_EQ(window.runs, 3);
        ASSERT_EQ(messages.count(), 2u) << "the double-click failed while the key press's report was pending";
    }
    // Without the guard an exception leaves the handler as it would in plain Qt.
    EXPECT_THROW(QTest::mouseClick(window.button, Qt::LeftButton), std::bad_alloc);
}
