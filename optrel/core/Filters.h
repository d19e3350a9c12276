#pragma once
// The distortion, blur and contrast filters. Each file form loads the screen image
// at its input path into `image`, computes new pixel bytes and writes them with the
// image's headers; any failure ends the filter before its file is written, so the
// output file keeps its previous content. The pixel forms do the same work on a
// buffer in memory (indexes 0 ... image size, the layout of a screen image).

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "common/core/UniformSource.h"
#include "common/screen/mdlBitmap.h"
#include "optrel/core/PixelRect.h"

namespace velmora::optrel {

// Bends and scatters the pixels within radius / 2 of the gaze point: a wave pass
// (one draw per pixel) then a scatter pass (two draws per pixel), both reading the
// input. A copy whose target falls outside the buffer is dropped. `amount` is the
// "Distortion" amount, 0 ... 20.
PixelBytes distortPixels(const PixelBytes& input, int amount, int gazeX, int gazeY, double radius,
                         UniformSource& random);
// The same copies written into `output`, which holds the input's bytes; `touched`
// (when given) hears the offset of every pixel written.
void distortInto(const PixelBytes& input, PixelBytes& output, int amount, int gazeX, int gazeY, double radius,
                 UniformSource& random, const std::function<void(std::int64_t)>& touched = {});
void ApplyDistortion(ScreenImage& image, const std::string& inPath, int amount, const std::string& outPath,
                     int gazeX, int gazeY, double radius, UniformSource& random);

// Throws BitmapError when `pixels` holds less than a whole screen picture.
void requireScreenPicture(const PixelBytes& pixels);

// Box blur of the given radius (0 or more): each pixel becomes the mean of the
// (2r + 1) x (2r + 1) window around it, halves to even. Near an edge the window
// is the part of it inside the picture, so the picture has no sharp frame; the
// pixels at least r from every edge are the full window's mean. Throws
// std::invalid_argument for a negative radius and BitmapError when the buffer is
// smaller than a screen picture.
PixelBytes blurPixels(const PixelBytes& input, int radius);
// The same blur for the pixels of `region` only, written into `output` (a screen
// picture of its own); every other byte of `output` is left as it is.
void blurRegion(const PixelBytes& input, PixelBytes& output, int radius, const PixelRect& region);
void ApplyBlur(ScreenImage& image, const std::string& inPath, int radius, const std::string& outPath);

// Pulls every colour except pure black and white toward the picture's mean colour;
// `percent` 100 keeps the picture, 0 flattens it. Throws BitmapError for a buffer
// whose last pixel runs past its end, or that holds no pixel.
void contrastPixels(PixelBytes& pixels, int percent);
// The channels' means (blue, green, red) contrastPixels pulls toward: each sum
// over `count` pixels, made whole.
std::array<int, 3> contrastMeans(const std::array<std::uint64_t, 3>& sums, std::int64_t count);
// What contrastPixels does to each channel value once the means are known, and
// to `count` pixels from `bgr` on with such a table (pure black and white stay).
using ContrastTable = std::array<std::array<std::uint8_t, 256>, 3>;
ContrastTable contrastTable(const std::array<int, 3>& means, int percent);
void contrastSpan(std::uint8_t* bgr, std::int64_t count, const ContrastTable& table);
void ApplyContrast(ScreenImage& image, const std::string& path, int percent);

}  // namespace velmora::optrel
