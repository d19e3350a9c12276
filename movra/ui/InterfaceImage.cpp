#include "movra/ui/InterfaceImage.h"

#include <exception>

#include "common/screen/import/ImageImport.h"
#include "common/screen/mdlBitmap.h"

namespace velmora::movra {

std::string prepareScreenPicture(const std::string& picture, const std::string& target) {
    try {
        ScreenImage image;
        importScreenImage(image, picture, target);
        return {};
    } catch (const std::exception& error) {
        return error.what();
    }
}

}  // namespace velmora::movra
