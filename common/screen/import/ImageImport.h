#pragma once
// Turns any picture a designer picks into the work image. An uncompressed 24-bit
// bottom-up BMP with a 40-byte info header, its pixels right after the headers and
// its rows within its image-size field goes to PrepareScreenImage as it is; any
// other picture Qt can read (PNG, JPEG, BMP of other depths, top-down, with a V4 or
// V5 header or a palette) is first converted to such a BMP, so ordinary
// screenshots work.

#include <stdexcept>
#include <string>

#include "common/screen/mdlBitmap.h"

namespace velmora {

struct ImportError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Whether the bytes are a BMP that PrepareScreenImage takes as it is.
bool isPlainScreenBitmap(const std::string& bytes);
// The bytes of an uncompressed 24-bit bottom-up BMP of the picture at path (its
// top-left 1280 x 800 part at most; transparency shown over white). Throws
// ImportError when Qt cannot read the picture.
std::string convertToBmp24(const std::string& path);

// Prepares the picture at sourcePath as the screen image at targetPath with the
// headers of the template (programFolder() + "/Scene0.bmp" unless given). Throws
// ImportError, BitmapError or FileError; nothing is written then.
void importScreenImage(ScreenImage& image, const std::string& sourcePath, const std::string& targetPath);
void importScreenImage(ScreenImage& image, const std::string& sourcePath, const std::string& targetPath,
                       const std::string& templatePath);

}  // namespace velmora
