#pragma once
// Screen images: 1280 x 800 pixels, 24 bits, kept on disk as uncompressed bitmap
// files with rows bottom-up and pixels blue-green-red. The image state (headers,
// palette, pixel bytes) is a plain object: each program, test or worker thread
// owns its own, and every load replaces it.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

inline constexpr int ScreenWidth = 1280;
inline constexpr int ScreenHeight = 800;
inline constexpr int ScreenRowBytes = 3 * ScreenWidth;  // already a multiple of 4
// The pixel bytes of a screen picture; a work image holds one byte more, the slot
// beyond the picture.
inline constexpr std::int64_t ScreenImageSize = std::int64_t(ScreenRowBytes) * ScreenHeight;
// No real picture needs more pixel bytes than this; a larger image-size field is
// refused rather than allocated.
inline constexpr std::int64_t MaximumImageSize = std::int64_t(256) << 20;

// Pixel bytes as they stand in the file, indexes 0 ... image size.
using PixelBytes = std::vector<std::uint8_t>;

// A bitmap that cannot be read, sized, or addressed (missing file, a header that
// asks for more than the limits allow, an index outside a pixel buffer).
struct BitmapError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct BitmapFileHeader {
    std::uint16_t type = 0;  // "BM" reads as 0x4D42
    std::uint32_t fileSize = 0;
    std::uint16_t reserved1 = 0;
    std::uint16_t reserved2 = 0;
    std::uint32_t pixelDataOffset = 0;  // carried along, never used
    friend bool operator==(const BitmapFileHeader&, const BitmapFileHeader&) = default;
};

struct BitmapInfoHeader {
    std::uint32_t headerSize = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;  // negative: rows stored top-down
    std::uint16_t planes = 0;
    std::uint16_t bitCount = 0;
    std::uint32_t compression = 0;
    std::int32_t imageSize = 0;  // pixel bytes; a negative value is refused
    std::int32_t horizontalResolution = 0;
    std::int32_t verticalResolution = 0;
    std::uint32_t coloursUsed = 0;
    std::uint32_t importantColours = 0;
    friend bool operator==(const BitmapInfoHeader&, const BitmapInfoHeader&) = default;
};

inline constexpr int FileHeaderBytes = 14;
inline constexpr int InfoHeaderBytes = 40;

// The image state: the headers are written back unchanged; the palette (4 bytes an
// entry, only for 1, 4 and 8 bits) is read and never written.
struct ScreenImage {
    BitmapFileHeader fileHeader;
    BitmapInfoHeader infoHeader;
    std::vector<std::uint8_t> palette;
    PixelBytes pixels;  // image size + 1 bytes
};

// The offset of the blue byte of pixel (x, y), y counted from the top row as shown.
// Not checked: x = 1280 + k is pixel (k, y - 1); offsets outside a buffer are the
// caller's to refuse.
constexpr std::int64_t PixelOffset(std::int64_t x, std::int64_t y) {
    return 3 * (x + std::int64_t(ScreenWidth) * (ScreenHeight - 1 - y));
}

// Reads a bitmap from its bytes: both headers, the palette for 1, 4 and 8 bits, then
// image size + 1 pixel bytes, bytes past the end reading as 0. Throws BitmapError for
// an image-size field below 0 or above maximumImageSize, or a bit count below 24
// other than 1, 4 and 8 (no palette size for it).
ScreenImage parseBitmap(std::string_view bytes, std::int64_t maximumImageSize = MaximumImageSize);
// The file bytes of `headers`' two headers followed by `pixels`.
std::string bitmapBytes(const ScreenImage& headers, const PixelBytes& pixels);

// Replaces `image` with the bitmap at path (only when the whole read succeeds).
// Throws BitmapError when the file cannot be opened or its headers are refused.
void LoadBitmapFile(ScreenImage& image, const std::string& path);
// Writes the two headers of `image` and then `pixels` to path, whole or not at all.
// Throws velmora::FileError when the file cannot be written.
void SaveBitmapFile(const ScreenImage& image, const std::string& path, const PixelBytes& pixels);

// The screen layout of a bottom-up 24-bit picture: its top-left part copied to the
// screen's top-left corner, white elsewhere, and a picture narrower than 1279 and
// lower than 799 centred. 3,072,000 bytes plus a last byte 0. Throws BitmapError
// when a row the copy needs lies beyond the picture's pixel bytes.
PixelBytes screenPixels(const ScreenImage& source);
// Loads the template and makes its headers the headers of `image`, then writes
// them with `pixels` to targetPath.
void writeWithTemplateHeaders(ScreenImage& image, const PixelBytes& pixels, const std::string& targetPath,
                              const std::string& templatePath);

// Builds the screen image of the picture at sourcePath and writes it to targetPath
// with the headers of the template (programFolder() + "/Scene0.bmp" unless given).
// Nothing is written when any step fails; the error is thrown.
void PrepareScreenImage(ScreenImage& image, const std::string& sourcePath, const std::string& targetPath);
void PrepareScreenImage(ScreenImage& image, const std::string& sourcePath, const std::string& targetPath,
                        const std::string& templatePath);

// Byte i of a pixel buffer, refusing an index outside it.
inline std::uint8_t& pixelByte(PixelBytes& pixels, std::int64_t index) {
    if (index < 0 || index >= std::int64_t(pixels.size())) throw BitmapError("pixel index outside the picture");
    return pixels[std::size_t(index)];
}

}  // namespace velmora
