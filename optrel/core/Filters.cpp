#include "optrel/core/Filters.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "common/core/Numbers.h"

namespace velmora::optrel {

namespace {

// Nearest whole number (halves to even) of a value known to be finite and small.
std::int64_t whole(double value) { return std::int64_t(roundHalfEven(value)); }

}  // namespace

void requireScreenPicture(const PixelBytes& pixels) {
    if (std::int64_t(pixels.size()) < ScreenImageSize) throw BitmapError("pixel index outside the picture");
}

PixelBytes distortPixels(const PixelBytes& input, int amount, int gazeX, int gazeY, double radius,
                         UniformSource& random) {
    PixelBytes output = input;
    distortInto(input, output, amount, gazeX, gazeY, radius, random);
    return output;
}

void distortInto(const PixelBytes& input, PixelBytes& output, int amount, int gazeX, int gazeY, double radius,
                 UniformSource& random, const std::function<void(std::int64_t)>& touched) {
    const std::int64_t size = std::int64_t(input.size());
    if (std::int64_t(output.size()) != size) throw BitmapError("the output is not the input's size");
    auto copyPixel = [&](std::int64_t from, std::int64_t to) {
        if (from < 0 || from + 2 >= size) throw BitmapError("pixel index outside the picture");
        // A target outside the buffer (below the bottom row, or right of the top
        // row) is dropped; the other copies still land.
        if (to < 0 || to + 2 >= size) return;
        std::memcpy(output.data() + to, input.data() + from, 3);
        if (touched) touched(to);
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
}

void ApplyDistortion(ScreenImage& image, const std::string& inPath, int amount, const std::string& outPath,
                     int gazeX, int gazeY, double radius, UniformSource& random) {
    LoadBitmapFile(image, inPath);
    const PixelBytes output = distortPixels(image.pixels, amount, gazeX, gazeY, radius, random);
    SaveBitmapFile(image, outPath, output);
}

void blurRegion(const PixelBytes& input, PixelBytes& output, int radius, const PixelRect& region) {
    if (radius < 0) throw std::invalid_argument("blur radius below 0");
    requireScreenPicture(input);
    requireScreenPicture(output);
    const PixelRect area = region.grown(0);  // cut to the screen
    if (area.empty()) return;
    const int r = radius;
    const int fullWindow = 2 * r + 1;
    const std::uint32_t fullCount = std::uint32_t(std::min<std::int64_t>(std::int64_t(fullWindow) * fullWindow,
                                                                         std::int64_t(1) << 31));
    const double reciprocal = 1.0 / double(fullCount);
    const std::uint8_t* in = input.data();
    auto row = [&](int y) { return in + std::size_t(ScreenHeight - 1 - y) * ScreenRowBytes; };

    // Separable running sums: the column sums over the rows of the window around
    // the output row, then a sliding sum of the column sums along it. Windows are
    // cut to the picture and the count follows them.
    const int firstColumn = std::max(0, area.left - r);
    const int lastColumn = std::min(ScreenWidth - 1, area.right + r);
    const int columnBytes = 3 * (lastColumn - firstColumn + 1);
    std::vector<std::uint32_t> columns(std::size_t(columnBytes), 0);
    std::vector<std::uint32_t> prefix(std::size_t(columnBytes) + 3, 0);
    int rowsFrom = std::max(0, area.top - r);
    int rowsTo = std::min(ScreenHeight - 1, area.top + r);
    for (int y = rowsFrom; y <= rowsTo; ++y) {
        const std::uint8_t* line = row(y) + 3 * firstColumn;
        for (int j = 0; j < columnBytes; ++j) columns[j] += line[j];
    }
    for (int y = area.top; y <= area.bottom; ++y) {
        if (y > area.top) {
            if (y + r <= ScreenHeight - 1) {
                const std::uint8_t* entering = row(y + r) + 3 * firstColumn;
                for (int j = 0; j < columnBytes; ++j) columns[j] += entering[j];
                rowsTo = y + r;
            }
            if (y - r - 1 >= 0) {
                const std::uint8_t* leaving = row(y - r - 1) + 3 * firstColumn;
                for (int j = 0; j < columnBytes; ++j) columns[j] -= leaving[j];
                rowsFrom = y - r;
            }
        }
        const std::uint32_t rowCount = std::uint32_t(rowsTo - rowsFrom + 1);
        std::uint8_t* out = output.data() + std::size_t(ScreenHeight - 1 - y) * ScreenRowBytes;
        // Sums along the row from its first column: a window's sum is the
        // difference of two, so the full windows take one plain loop.
        {
            // The running sums stay in registers (a loop reading back what it
            // just stored waits on every store).
            std::uint32_t b = 0, g = 0, rr = 0;
            const std::uint32_t* col = columns.data();
            std::uint32_t* to = prefix.data() + 3;
            for (int j = 0; j < columnBytes; j += 3) {
                b += col[j], g += col[j + 1], rr += col[j + 2];
                to[j] = b, to[j + 1] = g, to[j + 2] = rr;
            }
        }
        const std::uint32_t* p = prefix.data();

        // A window's sum over n pixels, halves to even. The quotient from the
        // reciprocal can only fall one short, and only where it is whole.
        auto divided = [](std::uint32_t sum, std::uint32_t n, double inverse) {
            std::uint32_t q = std::uint32_t(double(sum) * inverse);
            if (std::uint64_t(q + 1) * n <= sum) ++q;
            const std::uint32_t twiceRest = 2 * (sum - q * n);
            if (twiceRest > n || (twiceRest == n && (q & 1))) ++q;
            return std::uint8_t(q);
        };
        // Windows cut by the left or right edge.
        auto cutWindow = [&](int x) {
            const int from = std::max(0, x - r), to = std::min(ScreenWidth - 1, x + r);
            const std::uint32_t n = rowCount * std::uint32_t(to - from + 1);
            const double inverse = 1.0 / double(n);
            for (int c = 0; c < 3; ++c)
                out[3 * x + c] = divided(p[3 * (to + 1 - firstColumn) + c] - p[3 * (from - firstColumn) + c], n, inverse);
        };
        const int fullFrom = std::max(area.left, r), fullTo = std::min(area.right, ScreenWidth - 1 - r);
        for (int x = area.left; x <= area.right && x < fullFrom; ++x) cutWindow(x);
        if (fullFrom <= fullTo) {
            if (rowCount * std::uint32_t(fullWindow) == fullCount) {
                // No sum of an odd count lies at a half, so adding one half and
                // truncating rounds exactly as the half-even rule does.
                const std::uint32_t* high = p + 3 * (fullFrom + r + 1 - firstColumn);
                const std::uint32_t* low = p + 3 * (fullFrom - r - firstColumn);
                std::uint8_t* to = out + 3 * fullFrom;
                const int bytes = 3 * (fullTo - fullFrom + 1);
                for (int j = 0; j < bytes; ++j)
                    to[j] = std::uint8_t(int(double(std::int32_t(high[j] - low[j])) * reciprocal + 0.5));
            } else {
                // Rows near the top or bottom: the same count all along the row.
                const std::uint32_t n = rowCount * std::uint32_t(fullWindow);
                const double inverse = 1.0 / double(n);
                const std::uint32_t* high = p + 3 * (fullFrom + r + 1 - firstColumn);
                const std::uint32_t* low = p + 3 * (fullFrom - r - firstColumn);
                std::uint8_t* to = out + 3 * fullFrom;
                const int bytes = 3 * (fullTo - fullFrom + 1);
                for (int j = 0; j < bytes; ++j) to[j] = divided(high[j] - low[j], n, inverse);
            }
        }
        for (int x = std::max({area.left, fullTo + 1, fullFrom}); x <= area.right; ++x) cutWindow(x);
    }
}

PixelBytes blurPixels(const PixelBytes& input, int radius) {
    if (radius < 0) throw std::invalid_argument("blur radius below 0");
    requireScreenPicture(input);
    PixelBytes output = input;
    if (radius == 0) return output;
    blurRegion(input, output, radius, PixelRect::wholeScreen());
    return output;
}

void ApplyBlur(ScreenImage& image, const std::string& inPath, int radius, const std::string& outPath) {
    LoadBitmapFile(image, inPath);
    const PixelBytes output = blurPixels(image.pixels, radius);
    SaveBitmapFile(image, outPath, output);
}

std::array<int, 3> contrastMeans(const std::array<std::uint64_t, 3>& sums, std::int64_t count) {
    std::array<int, 3> means{};
    for (int c = 0; c < 3; ++c) means[c] = int(roundHalfEven(double(sums[c]) / double(count)));
    return means;
}

ContrastTable contrastTable(const std::array<int, 3>& means, int percent) {
    const double k = percent / 100.0;
    ContrastTable table{};
    for (int c = 0; c < 3; ++c) {
        const double m = means[c];
        for (int v = 0; v < 256; ++v) {
            const double moved = roundHalfEven(m + k * (v - m));
            table[c][v] = std::uint8_t(std::clamp(moved, 0.0, 255.0));
        }
    }
    return table;
}

void contrastSpan(std::uint8_t* bgr, std::int64_t count, const ContrastTable& table) {
    for (std::int64_t p = 0; p < count; ++p) {
        std::uint8_t* px = bgr + 3 * p;
        const bool black = px[0] == 0 && px[1] == 0 && px[2] == 0;
        const bool white = px[0] == 255 && px[1] == 255 && px[2] == 255;
        if (black || white) continue;
        for (int c = 0; c < 3; ++c) px[c] = table[c][px[c]];
    }
}

void contrastPixels(PixelBytes& pixels, int percent) {
    const std::int64_t imageSize = std::int64_t(pixels.size()) - 1;
    const std::int64_t count = imageSize > 0 ? (imageSize + 2) / 3 : 0;
    if (count == 0) throw BitmapError("picture holds no pixel");
    if (3 * (count - 1) + 2 >= std::int64_t(pixels.size())) throw BitmapError("pixel index outside the picture");

    std::array<std::uint64_t, 3> sums{};
    for (std::int64_t p = 0; p < count; ++p)
        for (int c = 0; c < 3; ++c) sums[c] += pixels[std::size_t(3 * p + c)];
    contrastSpan(pixels.data(), count, contrastTable(contrastMeans(sums, count), percent));
}

void ApplyContrast(ScreenImage& image, const std::string& path, int percent) {
    LoadBitmapFile(image, path);
    PixelBytes pixels = image.pixels;
    contrastPixels(pixels, percent);
    SaveBitmapFile(image, path, pixels);
    image.pixels = std::move(pixels);
}

}  // namespace velmora::optrel
