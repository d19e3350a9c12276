#pragma once
// Screen pictures for the effect tests and benchmarks: a photo-like picture with
// hundreds of thousands of distinct colours, and small helpers to read pixels.

#include <cmath>
#include <cstdint>

#include "common/screen/mdlBitmap.h"

namespace velmora::test {

struct Bgr {
    std::uint8_t b = 0, g = 0, r = 0;
    friend bool operator==(const Bgr&, const Bgr&) = default;
};

// Smooth colour waves with a little per-pixel noise, as a photograph has: nearly
// every pixel a colour of its own. Work-image layout (3,072,001 bytes).
inline PixelBytes photoPixels(std::uint32_t seed = 1) {
    PixelBytes pixels(std::size_t(ScreenImageSize) + 1, 0);
    std::uint64_t state = seed;
    auto noise = [&state] {
        state += 0x9E3779B97F4A7C15ull;
        std::uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return int((z ^ (z >> 31)) % 25) - 12;
    };
    auto channel = [](double v) { return std::uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); };
    for (int y = 0; y < ScreenHeight; ++y)
        for (int x = 0; x < ScreenWidth; ++x) {
            const std::int64_t o = PixelOffset(x, y);
            pixels[o + 2] = channel(128 + 110 * std::sin(x / 97.0 + y / 153.0) + noise());
            pixels[o + 1] = channel(128 + 110 * std::sin(x / 61.0 - y / 89.0 + 1) + noise());
            pixels[o + 0] = channel(128 + 110 * std::cos((x + y) / 127.0) + noise());
        }
    return pixels;
}

// Headers of a 1280 x 800 work image.
inline ScreenImage screenHeaders() {
    ScreenImage image;
    image.fileHeader = {0x4D42, 3072054, 0, 0, 54};
    image.infoHeader = {40, ScreenWidth, ScreenHeight, 1, 24, 0, std::int32_t(ScreenImageSize), 2835, 2835, 0, 0};
    return image;
}

inline Bgr pixelAt(const PixelBytes& pixels, int x, int y) {
    const std::int64_t o = PixelOffset(x, y);
    return {pixels[std::size_t(o)], pixels[std::size_t(o + 1)], pixels[std::size_t(o + 2)]};
}

}  // namespace velmora::test
