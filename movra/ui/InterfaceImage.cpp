#include "movra/ui/InterfaceImage.h"

#include <exception>
#include <optional>

#include "common/screen/import/ImageImport.h"
#include "common/screen/mdlBitmap.h"

namespace velmora::movra {

std::string prepareScreenPicture(const std::string& picture, const std::string& target, PictureFit fit) {
    try {
        ScreenImage image;
        importScreenImage(image, picture, target, fit);
        return {};
    } catch (const std::exception& error) {
        return error.what();
    }
}

std::string prepareScreenPicture(const std::string& picture, const std::string& target, MessageService& messages,
                                 const std::string& title) {
    // A picture whose size cannot be told is refused by the preparation itself.
    const std::optional<PictureSize> size = pictureSize(picture);
    const PictureFit fit = size ? askPictureFit(messages, *size, title) : PictureFit::KeepTopLeft;
    return prepareScreenPicture(picture, target, fit);
}

}  // namespace velmora::movra
