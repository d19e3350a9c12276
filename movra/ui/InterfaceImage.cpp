#include "movra/ui/InterfaceImage.h"

#include <QImage>

#include "common/ui/QtHelpers.h"

namespace velmora::movra {

std::string prepareScreenPicture(const std::string& picture, const std::string& target) {
    QImage image(qs(picture));
    if (image.isNull()) return "it is not a picture that can be read";
    QImage screen(1280, 800, QImage::Format_RGB888);
    screen.fill(Qt::white);
    for (int y = 0; y < std::min(800, image.height()); ++y)
        for (int x = 0; x < std::min(1280, image.width()); ++x) screen.setPixel(x, y, image.pixel(x, y));
    if (!screen.save(qs(target), "BMP")) return "the image could not be written";
    return {};
}

}  // namespace velmora::movra
