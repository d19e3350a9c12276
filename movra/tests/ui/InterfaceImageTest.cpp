// Movra's interface picture larger than the screen image: the same question as
// Optrel's, asked once per chosen picture, before the picture is prepared.

#include "common/screen/import/ImageImport.h"
#include "movra/tests/ui/MovraUiFixture.h"
#include "movra/ui/frmIfaceLayout.h"

namespace velmora::movra::test {
namespace {

using InterfaceImage = MovraUiTest;

TEST_F(InterfaceImage, ALargerPictureIsScaledDownOrCutAsAnswered) {
    // Left half red, right half blue.
    const std::string large = dir.write("Wide.bmp", makeBmp24(1920, 1200, [](int x, int) {
        return x < 960 ? velmora::test::Rgb{200, 0, 0} : velmora::test::Rgb{0, 0, 200};
    }));
    const struct {
        bool yes;
        QColor at800;  // column 800: blue once scaled, still red when cut
    } answers[] = {{true, QColor(0, 0, 200)}, {false, QColor(200, 0, 0)}};
    for (const auto& a : answers) {
        SCOPED_TRACE(a.yes);
        messages.clear();
        messages.queueAnswer(a.yes);
        dialog.queueChoice(large);
        form->createInterfaceLayout();
        ASSERT_EQ(messages.count(), 4u);  // the question, then the three instructions
        EXPECT_TRUE(messages.shown()[0].question);
        EXPECT_EQ(messages.shown()[0].title, "Movra");
        EXPECT_NE(messages.shown()[0].text.find("1920 \u00d7 1200"), std::string::npos);
        ASSERT_NE(form->layoutWindow(), nullptr);
        EXPECT_EQ(form->layoutWindow()->picture().pixelColor(800, 400), a.at800);
    }

    // A picture that fits asks nothing.
    messages.clear();
    dialog.queueChoice(writePicture("Shop.bmp"));
    form->createInterfaceLayout();
    EXPECT_EQ(messages.count(), 3u);
    EXPECT_FALSE(messages.shown()[0].question);
}

}  // namespace
}  // namespace velmora::movra::test
