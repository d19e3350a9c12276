// Reading and writing bitmap files, pixel addressing, and turning a picture into
// the 1280 x 800 screen image.

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "common/core/TextFile.h"
#include "common/screen/mdlBitmap.h"
#include "common/testsupport/Fixtures.h"
#include "common/testsupport/ScreenFixtures.h"
#include "common/testsupport/TempDir.h"

namespace velmora {
namespace {

using velmora::test::putU16;
using velmora::test::putU32;
using velmora::test::Rgb;
using velmora::test::TempDir;

TEST(PixelOffset, AddressesRowsBottomUpAndWrapsPastTheLastColumn) {
    struct Row {
        std::int64_t x, y, offset;
    } rows[] = {
        {0, 799, 0},
        {1, 799, 3},
        {0, 798, 3840},
        {1279, 0, 3071997},
        {0, 0, 3068160},
        {1280, 10, PixelOffset(0, 9)},  // past the last column: start of the row above
        {1285, 0, 3072015},             // right of the top row: beyond the picture
        {0, 800, -3840},                // below the bottom row: negative
    };
    for (const Row& r : rows) EXPECT_EQ(PixelOffset(r.x, r.y), r.offset) << r.x << "," << r.y;
}

// A BMP by hand: headers with the given fields, then `tail` bytes.
std::string handBmp(std::uint16_t bitCount, std::int32_t imageSize, const std::string& tail, std::int32_t width = 2,
                    std::int32_t height = 2) {
    std::string out = "BM";
    putU32(out, 1234);
    putU16(out, 7);
    putU16(out, 9);
    putU32(out, 54);
    putU32(out, 40);
    putU32(out, std::uint32_t(width));
    putU32(out, std::uint32_t(height));
    putU16(out, 1);
    putU16(out, bitCount);
    putU32(out, 0);
    putU32(out, std::uint32_t(imageSize));
    putU32(out, 2835);
    putU32(out, 2835);
    putU32(out, 5);
    putU32(out, 6);
    return out + tail;
}

TEST(BitmapReader, ReadsHeadersPaletteAndPixelsWithoutGaps) {
    struct Row {
        std::uint16_t bitCount;
        std::size_t paletteBytes;
    } rows[] = {{1, 8}, {4, 64}, {8, 1024}, {24, 0}, {32, 0}};
    for (const Row& r : rows) {
        std::string tail(r.paletteBytes, 'p');
        tail += "ABCDEF";
        const ScreenImage image = parseBitmap(handBmp(r.bitCount, 6, tail));
        EXPECT_EQ(image.palette, std::vector<std::uint8_t>(r.paletteBytes, 'p')) << r.bitCount;
        // image size + 1 bytes, the last one past the end of the file reading 0
        EXPECT_EQ(image.pixels, (PixelBytes{'A', 'B', 'C', 'D', 'E', 'F', 0})) << r.bitCount;
        EXPECT_EQ(image.fileHeader, (BitmapFileHeader{0x4D42, 1234, 7, 9, 54}));
        EXPECT_EQ(image.infoHeader.bitCount, r.bitCount);
        EXPECT_EQ(image.infoHeader.coloursUsed, 5u);
        EXPECT_EQ(image.infoHeader.importantColours, 6u);
    }
}

TEST(BitmapReader, WritesBothHeadersBackUnchangedAndNeverThePalette) {
    const std::string file = handBmp(8, 3, std::string(1024, 'p') + "xyz");
    const ScreenImage image = parseBitmap(file);
    EXPECT_EQ(bitmapBytes(image, image.pixels), file.substr(0, 54) + std::string("xyz") + '\0');
}

TEST(BitmapReader, RefusesHeadersThatCannotBeSizedOrBounded) {
    const struct Row {
        const char* what;
        std::string bytes;
    } rows[] = {
        {"negative image size", handBmp(24, -1, "")},
        {"image size above the limit", handBmp(24, 101, "")},
        {"16 bits: no palette size", handBmp(16, 4, "abcd")},
        {"2 bits", handBmp(2, 4, "abcd")},
        {"empty file: bit count 0", ""},
    };
    for (const Row& r : rows) EXPECT_THROW(parseBitmap(r.bytes, 100), BitmapError) << r.what;
    EXPECT_EQ(parseBitmap(handBmp(24, 100, ""), 100).pixels.size(), 101u);  // the limit itself is fine
    EXPECT_THROW(parseBitmap(handBmp(24, std::int32_t(MaximumImageSize + 1), "")), BitmapError);
}

TEST(BitmapFiles, LoadReplacesTheStateOnlyWhenTheReadSucceeds) {
    TempDir dir;
    const std::string good = dir.write("good.bmp", handBmp(24, 4, "abcd"));
    const std::string bad = dir.write("bad.bmp", handBmp(24, -5, ""));
    ScreenImage image;
    LoadBitmapFile(image, good);
    EXPECT_EQ(image.pixels, (PixelBytes{'a', 'b', 'c', 'd', 0}));
    EXPECT_THROW(LoadBitmapFile(image, bad), BitmapError);
    EXPECT_THROW(LoadBitmapFile(image, dir.file("missing.bmp")), BitmapError);
    EXPECT_EQ(image.pixels, (PixelBytes{'a', 'b', 'c', 'd', 0}));

    // Saving writes the current headers and whatever pixel bytes are given.
    const std::string out = dir.file("out.bmp");
    SaveBitmapFile(image, out, {1, 2, 3});
    EXPECT_EQ(readFileBytes(out), handBmp(24, 4, "") + "\x01\x02\x03");
    EXPECT_THROW(SaveBitmapFile(image, dir.file("no/such/folder.bmp"), {}), FileError);
}

// The colour of picture pixel (x, y) in the prepared-image tests.
Rgb sourceColour(int x, int y) { return {std::uint8_t(x % 251), std::uint8_t(y % 241), std::uint8_t(x * 7 + y * 13)}; }

// What the screen image must hold at (sx, sy) for a W x H picture, worked out
// from the placement rules alone.
test::Bgr expectedScreenPixel(int W, int H, int sx, int sy) {
    const test::Bgr white{255, 255, 255};
    int px = sx, py = sy;
    if (W < 1279 && H < 799) {
        const int w2 = W + W % 2, h2 = H + H % 2;
        px = sx - (1280 - w2) / 2;
        py = sy - (800 - h2) / 2;
        if (px < 0 || py < 0 || px >= w2 || py >= h2) return white;
    }
    if (px >= W || py >= H || H <= 0) return white;
    const Rgb c = sourceColour(px, py);
    return {c.b, c.g, c.r};
}

class PrepareScreenImageTest : public ::testing::Test {
protected:
    TempDir dir;
    std::string scene = dir.file("Scene0.bmp");
    std::string target = dir.file("Result.bmp");
    void SetUp() override {
        ScreenImage headers = test::screenHeaders();
        headers.fileHeader.reserved1 = 42;  // marks the template's headers in the output
        SaveBitmapFile(headers, scene, PixelBytes(std::size_t(ScreenImageSize), 77));
    }
};

TEST_F(PrepareScreenImageTest, PlacesCutsAndCentresPictures) {
    const struct Row {
        int W, H;
        const char* what;
    } rows[] = {
        {1280, 800, "screen size: copied unchanged"},
        {1279, 800, "1279 wide: not centred, last column white"},
        {1280, 799, "799 high: not centred, last row white"},
        {1300, 820, "larger: top-left part"},
        {1278, 798, "just below both limits: centred"},
        {640, 400, "centred at (320, 200)"},
        {101, 51, "odd sizes: (589, 374), extra column and row white"},
        {3, 2, "rows 12 bytes apart"},
        {5, 3, "rows 16 bytes apart"},
        {640, -400, "top-down: all white"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const std::string source = dir.write("picture.bmp", velmora::test::makeBmp24(r.W, r.H, sourceColour));
        ScreenImage image;
        PrepareScreenImage(image, source, target, scene);
        const std::string written = readFileBytes(target);
        ASSERT_EQ(written.size(), 3072055u);
        EXPECT_EQ(written.substr(0, 54), bitmapBytes(image, {}));
        EXPECT_EQ(image.fileHeader.reserved1, 42);
        EXPECT_EQ(written.back(), '\0');
        const PixelBytes pixels(written.begin() + 54, written.end());
        int wrong = 0;
        for (int y = 0; y < 800; ++y)
            for (int x = 0; x < 1280; ++x)
                if (test::pixelAt(pixels, x, y) != expectedScreenPixel(r.W, r.H, x, y) && wrong++ < 3)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ")";
        EXPECT_EQ(wrong, 0);
    }
    // The two pinned corners of the 101 x 51 picture.
    const std::string source = dir.write("odd.bmp", velmora::test::makeBmp24(101, 51, sourceColour));
    ScreenImage image;
    PrepareScreenImage(image, source, target, scene);
    const std::string written = readFileBytes(target);
    const PixelBytes pixels(written.begin() + 54, written.end());
    EXPECT_EQ(test::pixelAt(pixels, 589, 374), (test::Bgr{0, 0, 0}));
    EXPECT_EQ(test::pixelAt(pixels, 690, 400), (test::Bgr{255, 255, 255}));
    EXPECT_EQ(test::pixelAt(pixels, 600, 425), (test::Bgr{255, 255, 255}));
}

TEST_F(PrepareScreenImageTest, WritesNothingWhenAStepFails) {
    std::string tooSmall = velmora::test::makeBmp24(4, 4, Rgb{1, 2, 3});
    tooSmall[34] = 20;  // image-size field 20 instead of 48: the top rows lie beyond it
    const std::string small = dir.write("small.bmp", tooSmall);
    const std::string good = dir.write("good.bmp", velmora::test::makeBmp24(4, 4, Rgb{1, 2, 3}));
    const std::string hugeRows = dir.write("huge.bmp", [] {
        std::string b = velmora::test::makeBmp24(4, 4, Rgb{1, 2, 3});
        b[22] = b[23] = b[24] = char(0xFF);  // height 2^31 - 1: rows far past the pixel bytes
        b[25] = 0x7F;
        return b;
    }());

    const struct Row {
        std::string source, scene;
        const char* what;
    } rows[] = {
        {small, scene, "image size smaller than the rows"},
        {hugeRows, scene, "height far beyond the pixel bytes"},
        {dir.file("missing.bmp"), scene, "missing picture"},
        {good, dir.file("NoScene.bmp"), "missing template"},
    };
    for (const Row& r : rows) {
        ScreenImage image;
        EXPECT_THROW(PrepareScreenImage(image, r.source, target, r.scene), BitmapError) << r.what;
        EXPECT_FALSE(std::filesystem::exists(target)) << r.what;
    }
}

}  // namespace
}  // namespace velmora
