// Importing ordinary pictures as screen images: plain 24-bit bitmaps go through as
// they are, everything else Qt reads is converted first.

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include "common/core/TextFile.h"
#include "common/screen/import/ImageImport.h"
#include "common/testsupport/Fixtures.h"
#include "common/testsupport/QtTestApp.h"
#include "common/testsupport/ScreenFixtures.h"
#include "common/testsupport/TempDir.h"

namespace velmora {
namespace {

using velmora::test::Rgb;

Rgb patternColour(int x, int y) { return {std::uint8_t(x * 3), std::uint8_t(y * 5), std::uint8_t(x + y)}; }

// The colours of an 8-bit picture: palette entry (x + y) mod 256.
Rgb paletteColour(int x, int y) {
    const int i = (x + y) % 256;
    return {std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i / 2)};
}

QImage patternImage(int w, int h, QImage::Format format) {
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Rgb c = patternColour(x, y);
            image.setPixel(x, y, qRgb(c.r, c.g, c.b));
        }
    return image.convertToFormat(format);
}

class ImageImportTest : public ::testing::Test {
protected:
    QApplication& app = velmora::test::qtApp();
    velmora::test::TempDir dir;
    std::string scene = dir.file("Scene0.bmp");
    std::string target = dir.file("Result.bmp");
    void SetUp() override { SaveBitmapFile(test::screenHeaders(), scene, PixelBytes(std::size_t(ScreenImageSize), 9)); }

    PixelBytes importedPixels(const std::string& source) {
        ScreenImage image;
        importScreenImage(image, source, target, scene);
        const std::string bytes = readFileBytes(target);
        EXPECT_EQ(bytes.size(), 3072055u);
        EXPECT_EQ(bytes.substr(0, 54), readFileBytes(scene).substr(0, 54));
        return PixelBytes(bytes.begin() + 54, bytes.end());
    }
    // The 64 x 40 pattern centred on the screen: top-left at (608, 380).
    void expectCentredPattern(const PixelBytes& pixels, Rgb (*colour)(int, int) = patternColour) {
        for (int y : {0, 17, 39})
            for (int x : {0, 30, 63}) {
                const Rgb c = colour(x, y);
                EXPECT_EQ(test::pixelAt(pixels, 608 + x, 380 + y), (test::Bgr{c.b, c.g, c.r})) << x << "," << y;
            }
        EXPECT_EQ(test::pixelAt(pixels, 607, 380), (test::Bgr{255, 255, 255}));
    }
};

TEST_F(ImageImportTest, PlainBitmapsGoThroughAsTheyAre) {
    const std::string bmp = velmora::test::makeBmp24(64, 40, patternColour);
    EXPECT_TRUE(isPlainScreenBitmap(bmp));
    const std::string source = dir.write("plain.bmp", bmp);
    const PixelBytes imported = importedPixels(source);
    ScreenImage image;
    PrepareScreenImage(image, source, dir.file("direct.bmp"), scene);
    EXPECT_EQ(readFileBytes(dir.file("direct.bmp")), readFileBytes(target));
    expectCentredPattern(imported);
}

// The same 24-bit picture with its pixels further into the file: an info header
// of `infoHeaderSize` bytes (124 for V5, as image editors write by default) and
// `paletteEntries` palette entries before the pixels, the offset field saying so.
std::string withPixelsFurtherOn(const std::string& plain, std::uint32_t infoHeaderSize, std::uint32_t paletteEntries) {
    const std::string pixels = plain.substr(54);
    std::string info = plain.substr(14, 40);
    info.replace(0, 4, std::string{char(infoHeaderSize), char(infoHeaderSize >> 8), 0, 0});
    info.replace(32, 4, std::string{char(paletteEntries), 0, 0, 0});  // colours used
    std::string extra(infoHeaderSize - 40, '\0');
    if (infoHeaderSize >= 124) extra.replace(16, 4, "BGRs");  // sRGB colour space, after the four masks
    std::string palette;
    for (std::uint32_t i = 0; i < paletteEntries; ++i) palette += std::string{char(0x11 * i), char(0x22), char(0x99), 0};
    const std::uint32_t offset = 14 + infoHeaderSize + 4 * paletteEntries;
    std::string out = "BM";
    velmora::test::putU32(out, offset + std::uint32_t(pixels.size()));
    velmora::test::putU32(out, 0);
    velmora::test::putU32(out, offset);
    return out + info + extra + palette + pixels;
}

TEST_F(ImageImportTest, BitmapsWithPixelsAfterALargerHeaderOrAPaletteAreReadRight) {
    const std::string plain = velmora::test::makeBmp24(640, 400, patternColour);
    const PixelBytes expected = importedPixels(dir.write("plain.bmp", plain));
    const struct {
        const char* what;
        std::uint32_t infoHeaderSize, paletteEntries;
    } rows[] = {
        {"V5 header", 124, 0},
        {"V4 header", 108, 0},
        {"palette in a 24-bit file", 40, 4},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        const std::string bytes = withPixelsFurtherOn(plain, r.infoHeaderSize, r.paletteEntries);
        EXPECT_FALSE(isPlainScreenBitmap(bytes));
        EXPECT_TRUE(importedPixels(dir.write("further.bmp", bytes)) == expected);
    }
    // A 640 x 400 picture lands at (320, 200).
    const Rgb c = patternColour(0, 0);
    EXPECT_EQ(test::pixelAt(expected, 320, 200), (test::Bgr{c.b, c.g, c.r}));
}

TEST_F(ImageImportTest, OtherPicturesAreConvertedFirst) {
    std::string topDown = velmora::test::makeBmp24(64, -40, patternColour);
    std::string noImageSize = velmora::test::makeBmp24(64, 40, patternColour);
    noImageSize[34] = noImageSize[35] = noImageSize[36] = noImageSize[37] = 0;
    EXPECT_FALSE(isPlainScreenBitmap(topDown));
    EXPECT_FALSE(isPlainScreenBitmap(noImageSize));

    const struct Row {
        const char* what;
        std::string path;
        Rgb (*colour)(int, int) = patternColour;
    } rows[] = {
        {"PNG", [&] {
             const std::string p = dir.file("pattern.png");
             patternImage(64, 40, QImage::Format_RGB32).save(QString::fromStdString(p), "PNG");
             return p;
         }()},
        {"8-bit BMP", [&] {
             const std::string p = dir.file("indexed.bmp");
             QImage indexed(64, 40, QImage::Format_Indexed8);
             indexed.setColorCount(256);
             for (int i = 0; i < 256; ++i) {
                 const Rgb c = paletteColour(i, 0);
                 indexed.setColor(i, qRgb(c.r, c.g, c.b));
             }
             for (int y = 0; y < 40; ++y)
                 for (int x = 0; x < 64; ++x) indexed.setPixel(x, y, uint((x + y) % 256));
             indexed.save(QString::fromStdString(p), "BMP");
             return p;
         }(), paletteColour},
        {"32-bit BMP", [&] {
             const std::string p = dir.file("deep.bmp");
             patternImage(64, 40, QImage::Format_ARGB32).save(QString::fromStdString(p), "BMP");
             return p;
         }()},
        {"top-down 24-bit BMP", dir.write("topdown.bmp", topDown)},
        {"24-bit BMP without image size", dir.write("nosize.bmp", noImageSize)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        expectCentredPattern(importedPixels(r.path), r.colour);
    }
}

TEST_F(ImageImportTest, TransparencyShowsWhiteAndLargePicturesAreCut) {
    QImage picture(1500, 900, QImage::Format_ARGB32);
    picture.fill(qRgba(0, 0, 200, 255));
    picture.setPixel(5, 5, qRgba(0, 0, 0, 0));
    picture.setPixel(6, 5, qRgba(0, 0, 0, 128));
    const std::string path = dir.file("wide.png");
    picture.save(QString::fromStdString(path), "PNG");
    const PixelBytes pixels = importedPixels(path);
    EXPECT_EQ(test::pixelAt(pixels, 5, 5), (test::Bgr{255, 255, 255}));
    EXPECT_EQ(test::pixelAt(pixels, 6, 5), (test::Bgr{127, 127, 127}));
    EXPECT_EQ(test::pixelAt(pixels, 0, 0), (test::Bgr{200, 0, 0}));
    EXPECT_EQ(test::pixelAt(pixels, 1279, 799), (test::Bgr{200, 0, 0}));
}

TEST_F(ImageImportTest, JpegScreenshots) {
    QImage flat(64, 40, QImage::Format_RGB32);
    flat.fill(qRgb(200, 100, 50));
    const std::string path = dir.file("shot.jpg");
    ASSERT_TRUE(flat.save(QString::fromStdString(path), "JPG", 95));
    const PixelBytes pixels = importedPixels(path);
    const test::Bgr centre = test::pixelAt(pixels, 640, 400);  // lossy: near the colour
    EXPECT_NEAR(centre.r, 200, 3);
    EXPECT_NEAR(centre.g, 100, 3);
    EXPECT_NEAR(centre.b, 50, 3);
    EXPECT_EQ(test::pixelAt(pixels, 607, 400), (test::Bgr{255, 255, 255}));
}

TEST_F(ImageImportTest, UnreadablePicturesWriteNothing) {
    ScreenImage image;
    EXPECT_THROW(importScreenImage(image, dir.write("notes.txt", "not a picture"), target, scene), ImportError);
    EXPECT_THROW(importScreenImage(image, dir.file("missing.png"), target, scene), ImportError);
    // A bitmap Qt cannot read still meets the screen-image rules, which refuse it
    // (a header cut short reads bit count 0).
    EXPECT_THROW(importScreenImage(image, dir.write("broken.bmp", "BM\x10\x00"), target, scene), BitmapError);
    EXPECT_FALSE(fileExists(target));
}

}  // namespace
}  // namespace velmora
