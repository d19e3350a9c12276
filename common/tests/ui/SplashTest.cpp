#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include "common/testsupport/QtTestApp.h"
#include "common/ui/frmSplash.h"

using namespace velmora;

namespace {

struct Counter {
    int opened = 0;
    QPointer<QWidget> form;
    frmSplash::FormFactory factory() {
        return [this] {
            ++opened;
            auto* w = new QWidget;
            w->setAttribute(Qt::WA_DeleteOnClose);
            w->setWindowTitle("Describe User");
            form = w;
            return w;
        };
    }
    ~Counter() { delete form.data(); }
};

frmSplash::Settings settings(frmSplash::ReactingPicture reacting) {
    return {"Optrel", "Visual Impairment Simulator", "Version: 2.0", ProgramArtKind::Visual, reacting};
}

}  // namespace

TEST(frmSplash, TimerOpensTheFormAfterOneAndAHalfSeconds) {
    test::qtApp();
    Counter counter;
    QPointer<frmSplash> splash = new frmSplash(settings(frmSplash::ReactingPicture::None), counter.factory());
    splash->show();
    EXPECT_EQ(splash->findChild<QLabel*>("lblVersion")->text(), "Version: 2.0");
    QTest::qWait(1200);
    EXPECT_EQ(counter.opened, 0);
    QTRY_COMPARE_WITH_TIMEOUT(counter.opened, 1, 2000);
    ASSERT_TRUE(counter.form);
    EXPECT_EQ(counter.form->windowTitle(), "Describe User");
    EXPECT_TRUE(counter.form->isVisible());
    QTRY_VERIFY(splash.isNull());  // closed and destroyed
}

TEST(frmSplash, KeyOpensOnceAndTheTimerDoesNotOpenASecond) {
    test::qtApp();
    Counter counter;
    auto* splash = new frmSplash(settings(frmSplash::ReactingPicture::None), counter.factory());
    splash->show();
    QTest::keyClick(splash->findChild<QLabel*>("lblVersion"), Qt::Key_Space);
    EXPECT_EQ(counter.opened, 1);
    QTest::qWait(1800);
    EXPECT_EQ(counter.opened, 1);
}

TEST(frmSplash, OnlyTheReactingPictureAndTheFrameOpenTheForm) {
    test::qtApp();
    struct Row {
        frmSplash::ReactingPicture reacting;
        const char* clicked;
        int opened;
    };
    const Row rows[] = {
        {frmSplash::ReactingPicture::Picture1, "Picture1", 1},
        {frmSplash::ReactingPicture::Picture1, "Picture2", 0},
        {frmSplash::ReactingPicture::Picture2, "Picture2", 1},
        {frmSplash::ReactingPicture::None, "Picture1", 0},
        {frmSplash::ReactingPicture::None, "Frame1", 1},
    };
    for (const Row& row : rows) {
        Counter counter;
        QPointer<frmSplash> splash = new frmSplash(settings(row.reacting), counter.factory());
        splash->show();
        QWidget* target = splash->findChild<QWidget*>(row.clicked);
        ASSERT_NE(target, nullptr) << row.clicked;
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(2, 2));
        EXPECT_EQ(counter.opened, row.opened) << row.clicked;
        delete splash.data();
    }
}
