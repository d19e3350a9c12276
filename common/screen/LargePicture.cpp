#include "common/screen/LargePicture.h"

#include <algorithm>
#include <cstdint>

#include "common/core/Numbers.h"
#include "common/screen/mdlBitmap.h"

namespace velmora {

namespace {
std::string sizeText(int width, int height) { return std::to_string(width) + " \u00d7 " + std::to_string(height); }
}  // namespace

bool isLargerThanScreen(PictureSize size) { return size.width > ScreenWidth || size.height > ScreenHeight; }

PictureSize fittedSize(PictureSize size) {
    if (size.width <= 0 || size.height <= 0) return {};
    const std::int64_t w = size.width;
    const std::int64_t h = size.height;
    // Compared as products, so the side that limits the scale is found exactly.
    if (w * ScreenHeight >= h * ScreenWidth) {
        const double height = roundHalfEven(double(h) * ScreenWidth / double(w));
        return {ScreenWidth, std::clamp(int(height), 1, ScreenHeight)};
    }
    const double width = roundHalfEven(double(w) * ScreenHeight / double(h));
    return {std::clamp(int(width), 1, ScreenWidth), ScreenHeight};
}

std::string largePictureQuestion(PictureSize size) {
    const PictureSize fitted = fittedSize(size);
    return "The picture is " + sizeText(size.width, size.height) + " pixels; the screen image is " +
           sizeText(ScreenWidth, ScreenHeight) + ".\n\nScale the picture down to fit?\n\nYes: the whole picture, " +
           sizeText(fitted.width, fitted.height) + ", with white around it.\nNo: only its top-left " +
           sizeText(std::min(size.width, ScreenWidth), std::min(size.height, ScreenHeight)) +
           " part; the rest is cut off.";
}

PictureFit askPictureFit(MessageService& messages, PictureSize size, const std::string& title) {
    if (!isLargerThanScreen(size)) return PictureFit::KeepTopLeft;
    return messages.askYesNo(largePictureQuestion(size), title) ? PictureFit::ScaleDown : PictureFit::KeepTopLeft;
}

}  // namespace velmora
