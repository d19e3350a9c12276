#include "movra/ui/InterfaceImage.h"

#include <exception>

#include "optrel/core/mdlBitmap.h"
#include "optrel/import/ImageImport.h"

namespace velmora::movra {

std::string prepareScreenPicture(const std::string& picture, const std::string& target) {
    try {
        optrel::ScreenImage image;
        optrel::importScreenImage(image, picture, target);
        return {};
    } catch (const std::exception& error) {
        return error.what();
    }
}

}  // namespace velmora::movra
