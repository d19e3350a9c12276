#pragma once
// Writes a picture the designer saves: PNG or BMP by the name's ending, PNG when
// the name has neither (".png" is then added), written whole or not at all.

#include <string>

#include <QImage>

namespace velmora::optrel {

// "Description|pattern" for the save dialog.
inline constexpr const char* kSavePictureFilter = "Save Picture (*.png, *.bmp)|*.png;*.bmp";

// Writes `picture` to path and returns the name written. Throws velmora::FileError
// when it cannot be encoded or written.
std::string savePicture(const QImage& picture, const std::string& path);

}  // namespace velmora::optrel
