#include "optrel/core/Filters.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "common/core/Numbers.h"

namespace velmora::optrel {

namespace {

// Nearest whole number (halves to even) of a value known to be finite and small.
std::int64_t whole(double value) { return std::int64_t(roundHalfEven(value)); }

void requireScreenPicture(const PixelBytes& pixels) {
    if (std::int64_t(pixels.size()) < ScreenImageSize) throw BitmapError("pixel index outside the picture");
}

}  // namespace

PixelBytes distortPixels(const PixelBytes& input, int amount, int gazeX, int gazeY, double radius,
                         UniformSource& random) {
    PixelBytes output = input;
    const std::int64_t size = std::int64_t(input.size());
    auto copyPixel = [&](std::int64_t from, std::int64_t to) {
        if (from < 0 || from + 2 >= size) throw BitmapError("pixel index outside the picture");
        // A target outside the buffer (below the bottom row, or right of the top
        // row) is dropped; the other copies still land.
        if (to < 0 || to + 2 >= size) return;
        std::memcpy(output.data() + to, input.data() + from, 3);
    };

    const double xa = std::max(gazeX - radius / 2, 2.0);
    const double xb = std::min(gazeX + radius / 2, 1278.0);
    const double ya = std::max(gazeY - radius / 2, 2.0);
    const double yb = std::min(gazeY + radius / 2, 798.0);

    // Wave pass: every column shifts by a sine of its position, a little sideways at random.
    for (double x = xa; x <= xb; x += 1) {
        const std::int64_t shift = whole((amount + 10.0) * std::sin(x / 8));
        for (double y = ya; y <= yb; y += 1) {
            const std::int64_t from = PixelOffset(whole(x), whole(y));
            const double xTarget = x + 10 * double(random.next());
            const std::int64_t yTarget = whole(double(800 + shift) + y) % 800;
            copyPixel(from, PixelOffset(whole(xTarget), yTarget));
        }
    }
    // Scatter pass over the same region, reading the input again.
    for (double x = xa; x <= xb; x += 1) {
        for (double y = ya; y <= yb; y += 1) {
            const std::int64_t from = PixelOffset(whole(x), whole(y));
            const double xTarget = x + 3.0 * amount * double(random.next());
            const double yTarget = y + 3.0 * amount * double(random.next());
            copyPixel(from, PixelOffset(whole(xTarget), whole(yTarget)));
        }
    }
    return output;
}

void ApplyDistortion(ScreenImage& image, const std::string& inPath, int amount, const std::string& outPath,
                     int gazeX, int gazeY, double radius, UniformSource& random) {
    LoadBitmapFile(image, inPath);
    const PixelBytes output = distortPixels(image.pixels, amount, gazeX, gazeY, radius, random);
    SaveBitmapFile(image, outPath, output);
}

PixelBytes blurPixels(const PixelBytes& input, int radius) {
    if (radius < 0) throw std::invalid_argument("blur radius below 0");
    PixelBytes output = input;
    const int r = radius;
    const int window = 2 * r + 1;
    if (window > ScreenHeight || window > ScreenWidth) return output;  // no pixel is far enough from the edges
    requireScreenPicture(input);

    // Separable running sums: per output row, the column sums over the 2r + 1 rows
    // around it, then a sliding sum of 2r + 1 column sums along the row. The sums
    // are the same integers the full window gives.
    const double n = double(window) * double(window);
    const double reciprocal = 1.0 / n;
    const std::uint8_t* in = input.data();
    auto row = [&](int y) { return in + std::size_t(ScreenHeight - 1 - y) * ScreenRowBytes; };

    std::array<std::uint32_t, ScreenRowBytes> columns{};
    for (int y = 0; y < window; ++y) {
        const std::uint8_t* line = row(y);
        for (int j = 0; j < ScreenRowBytes; ++j) columns[j] += line[j];
    }
    for (int y = r; y <= ScreenHeight - 1 - r; ++y) {
        if (y > r) {
            const std::uint8_t* entering = row(y + r);
            const std::uint8_t* leaving = row(y - r - 1);
            for (int j = 0; j < ScreenRowBytes; ++j) columns[j] += std::uint32_t(entering[j]) - leaving[j];
        }
        std::uint8_t* out = output.data() + std::size_t(ScreenHeight - 1 - y) * ScreenRowBytes;
        std::array<std::uint64_t, 3> sums{};
        for (int x = 0; x < window; ++x)
            for (int c = 0; c < 3; ++c) sums[c] += columns[3 * x + c];
        for (int x = r; x <= ScreenWidth - 1 - r; ++x) {
            if (x > r) {
                for (int c = 0; c < 3; ++c) sums[c] += columns[3 * (x + r) + c] - std::uint64_t(columns[3 * (x - r - 1) + c]);
            }
            // No sum lies at a half (n is odd), so adding one half and truncating
            // rounds exactly as the half-even rule does.
            for (int c = 0; c < 3; ++c) out[3 * x + c] = std::uint8_t(double(sums[c]) * reciprocal + 0.5);
        }
    }
    return output;
}

void ApplyBlur(ScreenImage& image, const std::string& inPath, int radius, const std::string& outPath) {
    LoadBitmapFile(image, inPath);
    const PixelBytes output = blurPixels(image.pixels, radius);
    SaveBitmapFile(image, outPath, output);
}

void contrastPixels(PixelBytes& pixels, int percent) {
    const std::int64_t imageSize = std::int64_t(pixels.size()) - 1;
    const std::int64_t count = imageSize > 0 ? (imageSize + 2) / 3 : 0;
    if (count == 0) throw BitmapError("picture holds no pixel");
    if (3 * (count - 1) + 2 >= std::int64_t(pixels.size())) throw BitmapError("pixel index outside the picture");

    std::array<std::uint64_t, 3> sums{};
    for (std::int64_t p = 0; p < count; ++p)
        for (int c = 0; c < 3; ++c) sums[c] += pixels[std::size_t(3 * p + c)];

    const double k = percent / 100.0;
    std::array<std::array<std::uint8_t, 256>, 3> table{};
    for (int c = 0; c < 3; ++c) {
        const double m = roundHalfEven(double(sums[c]) / double(count));
        for (int v = 0; v < 256; ++v) {
            const double moved = roundHalfEven(m + k * (v - m));
            table[c][v] = std::uint8_t(std::clamp(moved, 0.0, 255.0));
        }
    }
    for (std::int64_t p = 0; p < count; ++p) {
        std::uint8_t* px = pixels.data() + 3 * p;
        const bool black = px[0] == 0 && px[1] == 0 && px[2] == 0;
        const bool white = px[0] == 255 && px[1] == 255 && px[2] == 255;
        if (black || white) continue;
        for (int c = 0; c < 3; ++c) px[c] = table[c][px[c]];
    }
}

void ApplyContrast(ScreenImage& image, const std::string& path, int percent) {
    LoadBitmapFile(image, path);
    PixelBytes pixels = image.pixels;
    contrastPixels(pixels, percent);
    SaveBitmapFile(image, path, pixels);
    image.pixels = std::move(pixels);
}

}  // namespace velmora::optrel
