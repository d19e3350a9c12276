#pragma once
// Turns any picture a designer picks into the work image. An uncompressed 24-bit
// bottom-up BMP with a 40-byte info header, its pixels right after the headers and
// its rows within its image-size field goes to PrepareScreenImage as it is; any
// other picture Qt can read (PNG, JPEG, BMP of other depths, top-down, with a V4 or
// V5 header or a palette) is first converted to such a BMP, so ordinary
// screenshots work.

#include <optional>
#include <stdexcept>
#include <string>

#include <QImage>

#include "common/screen/LargePicture.h"
#include "common/screen/mdlBitmap.h"

namespace velmora {

struct ImportError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Whether the bytes are a BMP that PrepareScreenImage takes as it is.
bool isPlainScreenBitmap(const std::string& bytes);
// The bytes of an uncompressed 24-bit bottom-up BMP of `picture` as it reaches the
// screen: scaled down to fit when asked and larger than the screen, otherwise its
// top-left 1280 x 800 part at most; transparency shown over white.
std::string bmp24Bytes(QImage picture, PictureFit fit = PictureFit::KeepTopLeft);

// The width and height of the picture at path, read from its header only; nothing
// when neither Qt nor the bitmap header can tell.
std::optional<PictureSize> pictureSize(const std::string& path);

// Prepares the picture at sourcePath as the screen image at targetPath with the
// headers of the template (programFolder() + "/Scene0.bmp" unless given). A
// picture larger than the screen keeps its top-left part unless `fit` scales it
// down. Throws ImportError, BitmapError or FileError; nothing is written then.
void importScreenImage(ScreenImage& image, const std::string& sourcePath, const std::string& targetPath,
                       PictureFit fit = PictureFit::KeepTopLeft);
void importScreenImage(ScreenImage& image, const std::string& sourcePath, const std::string& targetPath,
                       const std::string& templatePath, PictureFit fit = PictureFit::KeepTopLeft);
// The same for a picture in memory (pasted or captured).
void importScreenImage(ScreenImage& image, const QImage& picture, const std::string& targetPath,
                       PictureFit fit = PictureFit::KeepTopLeft);
void importScreenImage(ScreenImage& image, const QImage& picture, const std::string& targetPath,
                       const std::string& templatePath, PictureFit fit = PictureFit::KeepTopLeft);

// The screen picture held in a work image's pixel bytes, for showing it: 1280 x
// 800, opaque. Throws BitmapError when the buffer is smaller than a screen picture.
QImage screenQImage(const PixelBytes& pixels);

}  // namespace velmora
