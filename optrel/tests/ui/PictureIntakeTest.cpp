// The ways a picture reaches the simulation: "Demonstrate Simulation" with a
// picture larger than the screen image. It prepares the work image and opens
// the simulation window.

#include "optrel/tests/ui/SessionFixture.h"

namespace velmora::optrel::test {
namespace {

class PictureIntake : public SessionFixture {
protected:
    // What each way of bringing a picture must leave: the prepared bytes as the
    // work image and the simulation window open on them.
    void expectDemonstrated(const std::string& expectedBytes) {
        EXPECT_EQ(workBytes(), expectedBytes);
        ASSERT_NE(form.screenWindow(), nullptr);
        EXPECT_TRUE(form.screenWindow()->isVisible());
        EXPECT_TRUE(samePixels(form.screenWindow()->picture(), pictureOf(expectedBytes)));
        EXPECT_DOUBLE_EQ(form.gazeRadius(), 87.0);
    }
};

TEST_F(PictureIntake, ALargerPictureAsksWhetherToScaleItDown) {
    const std::string large = busyPicture("large.bmp", 1920, 1200);
    const struct {
        bool yes;
        PictureFit fit;
    } answers[] = {{true, PictureFit::ScaleDown}, {false, PictureFit::KeepTopLeft}};
    for (const auto& a : answers) {
        SCOPED_TRACE(a.yes);
        messages.clear();
        messages.queueAnswer(a.yes);
        demonstrate(large);
        ASSERT_EQ(messages.count(), 1u);
        EXPECT_TRUE(messages.shown()[0].question);
        EXPECT_EQ(messages.shown()[0].title, "Demonstrate Simulation");
        EXPECT_NE(messages.lastText().find("1920 \u00d7 1200"), std::string::npos) << messages.lastText();
        expectDemonstrated(preparedBytes(large, a.fit));
    }
    // A picture that fits asks nothing.
    messages.clear();
    const std::string small = busyPicture("small.bmp", 640, 400);
    demonstrate(small);
    EXPECT_EQ(messages.count(), 0u) << messages.lastText();
    expectDemonstrated(preparedBytes(small));
}

TEST_F(PictureIntake, ResetKeepsTheAnswerAndAsksNoMore) {
    const std::string large = busyPicture("large.bmp", 1920, 1200);
    messages.queueAnswer(true);
    frmScreen* screen = demonstrate(large);
    ASSERT_NE(screen, nullptr);
    click("chkBlurring");
    setValue("ScrollSmoothing", 2);
    doubleClick(screen, {640, 400});
    QTest::keyClick(screen, Qt::Key_R);
    EXPECT_EQ(messages.count(), 1u) << messages.lastText();
    EXPECT_EQ(workBytes(), preparedBytes(large, PictureFit::ScaleDown));
}

}  // namespace
}  // namespace velmora::optrel::test
