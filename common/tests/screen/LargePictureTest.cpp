// Pictures larger than the screen image: the question, the fitted size, and the
// scaled preparation against the top-left cut.

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include "common/core/TextFile.h"
#include "common/screen/LargePicture.h"
#include "common/screen/import/ImageImport.h"
#include "common/testsupport/Fixtures.h"
#include "common/testsupport/QtTestApp.h"
#include "common/testsupport/ScreenFixtures.h"
#include "common/testsupport/ScriptedDialogs.h"
#include "common/testsupport/TempDir.h"

namespace velmora {
namespace {

using test::Bgr;

TEST(LargePicture, FittedSizeKeepsTheAspectRatio) {
    // {width, height} -> fitted
    const std::pair<PictureSize, PictureSize> rows[] = {
        {{1920, 1200}, {1280, 800}},  // the screen's own 16:10
        {{1920, 1080}, {1280, 720}},
        {{2560, 800}, {1280, 400}},
        {{1000, 1600}, {500, 800}},
        {{1300, 500}, {1280, 492}},  // 492.3
        {{3000, 3}, {1280, 1}},     // never thinner than one pixel (1.28)
        {{1281, 801}, {1279, 800}},  // 1279.0: height limits
    };
    for (const auto& [size, fitted] : rows) {
        EXPECT_EQ(fittedSize(size), fitted) << size.width << " x " << size.height;
        EXPECT_TRUE(isLargerThanScreen(size));
    }
    EXPECT_FALSE(isLargerThanScreen({1280, 800}));
    EXPECT_FALSE(isLargerThanScreen({640, 400}));
}

TEST(LargePicture, OnlyALargerPictureIsAskedAbout) {
    test::ScriptedMessages messages;
    EXPECT_EQ(askPictureFit(messages, {1280, 800}, "T"), PictureFit::KeepTopLeft);
    EXPECT_EQ(messages.count(), 0u);

    messages.queueAnswer(true);
    messages.queueAnswer(false);
    EXPECT_EQ(askPictureFit(messages, {1920, 1200}, "Demonstrate Simulation"), PictureFit::ScaleDown);
    EXPECT_EQ(askPictureFit(messages, {1300, 500}, "Movra"), PictureFit::KeepTopLeft);
    ASSERT_EQ(messages.count(), 2u);
    const auto& first = messages.shown()[0];
    EXPECT_TRUE(first.question);
    EXPECT_EQ(first.title, "Demonstrate Simulation");
    for (const char* part : {"1920 \u00d7 1200", "screen image is 1280 \u00d7 800", "Scale the picture down"})
        EXPECT_NE(first.text.find(part), std::string::npos) << part << "\n" << first.text;
    // What each answer keeps, in the picture's own numbers.
    EXPECT_NE(messages.shown()[1].text.find("1280 \u00d7 492"), std::string::npos) << messages.shown()[1].text;
    EXPECT_NE(messages.shown()[1].text.find("top-left 1280 \u00d7 500"), std::string::npos)
        << messages.shown()[1].text;
}

class ScaledImport : public ::testing::Test {
protected:
    QApplication& app = test::qtApp();
    test::TempDir dir;
    std::string scene = dir.file("Scene0.bmp");
    std::string target = dir.file("Result.bmp");
    void SetUp() override { SaveBitmapFile(test::screenHeaders(), scene, PixelBytes(std::size_t(ScreenImageSize), 9)); }

    PixelBytes imported(const std::string& source, PictureFit fit) {
        ScreenImage image;
        importScreenImage(image, source, target, scene, fit);
        const std::string bytes = readFileBytes(target);
        EXPECT_EQ(bytes.size(), 3072055u);
        return PixelBytes(bytes.begin() + 54, bytes.end());
    }
};

// Red left half, blue right half, a green bottom quarter: easy to tell apart
// after scaling.
test::Rgb quarters(int width, int height, int x, int y) {
    if (y >= height * 3 / 4) return {0, 200, 0};
    return x < width / 2 ? test::Rgb{200, 0, 0} : test::Rgb{0, 0, 200};
}

TEST_F(ScaledImport, ALargerPictureIsScaledDownOrCut) {
    const Bgr red{0, 0, 200}, blue{200, 0, 0}, green{0, 200, 0}, white{255, 255, 255};
    // A plain 24-bit bitmap (which otherwise goes through as it is) and a PNG.
    const std::string bmp =
        dir.write("wide.bmp", test::makeBmp24(1920, 1200, [](int x, int y) { return quarters(1920, 1200, x, y); }));
    QImage png(2560, 1440, QImage::Format_RGB32);
    for (int y = 0; y < png.height(); ++y)
        for (int x = 0; x < png.width(); ++x) {
            const test::Rgb c = quarters(2560, 1440, x, y);
            png.setPixel(x, y, qRgb(c.r, c.g, c.b));
        }
    const std::string pngPath = dir.file("wide.png");
    ASSERT_TRUE(png.save(QString::fromStdString(pngPath)));

    // 1920 x 1200 scaled to the whole screen: the blue half starts at 640, the
    // green quarter at 600.
    PixelBytes p = imported(bmp, PictureFit::ScaleDown);
    EXPECT_EQ(test::pixelAt(p, 10, 10), red);
    EXPECT_EQ(test::pixelAt(p, 1270, 10), blue);
    EXPECT_EQ(test::pixelAt(p, 10, 790), green);
    EXPECT_EQ(test::pixelAt(p, 630, 300), red);
    EXPECT_EQ(test::pixelAt(p, 650, 300), blue);
    // Cut instead: the top-left part, red up to column 960 and no green.
    p = imported(bmp, PictureFit::KeepTopLeft);
    EXPECT_EQ(test::pixelAt(p, 650, 300), red);
    EXPECT_EQ(test::pixelAt(p, 1270, 10), blue);
    EXPECT_EQ(test::pixelAt(p, 10, 790), red);

    // 2560 x 1440 becomes 1280 x 720, at the top-left by the screen's rule, white below.
    p = imported(pngPath, PictureFit::ScaleDown);
    EXPECT_EQ(test::pixelAt(p, 1270, 10), blue);
    EXPECT_EQ(test::pixelAt(p, 10, 700), green);
    EXPECT_EQ(test::pixelAt(p, 10, 730), white);
    EXPECT_EQ(test::pixelAt(p, 1279, 799), white);

    // A picture that fits is prepared alike either way.
    const std::string small =
        dir.write("small.bmp", test::makeBmp24(640, 400, [](int x, int y) { return quarters(640, 400, x, y); }));
    EXPECT_EQ(imported(small, PictureFit::ScaleDown), imported(small, PictureFit::KeepTopLeft));
}

TEST_F(ScaledImport, PictureSizeFromTheHeader) {
    const std::string bmp = dir.write("p.bmp", test::makeBmp24(1920, -1200, test::Rgb{1, 2, 3}));
    EXPECT_EQ(pictureSize(bmp), (PictureSize{1920, 1200}));
    EXPECT_EQ(pictureSize(dir.write("notes.txt", "no picture")), std::nullopt);
    EXPECT_EQ(pictureSize(dir.file("missing.png")), std::nullopt);
}

}  // namespace
}  // namespace velmora
