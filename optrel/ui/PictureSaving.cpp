#include "optrel/ui/PictureSaving.h"

#include <QBuffer>
#include <QByteArray>

#include "common/core/TextFile.h"

namespace velmora::optrel {

namespace {
bool endsWithNoCase(const std::string& text, const std::string& tail) {
    if (text.size() < tail.size()) return false;
    for (std::size_t i = 0; i < tail.size(); ++i) {
        const char c = text[text.size() - tail.size() + i];
        if (char(std::tolower(static_cast<unsigned char>(c))) != tail[i]) return false;
    }
    return true;
}
}  // namespace

std::string savePicture(const QImage& picture, const std::string& path) {
    const bool bmp = endsWithNoCase(path, ".bmp");
    const std::string target = bmp || endsWithNoCase(path, ".png") ? path : path + ".png";
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (picture.isNull() || !picture.save(&buffer, bmp ? "BMP" : "PNG")) {
        throw FileError("the picture could not be encoded for " + target);
    }
    writeFileAtomically(target, std::string(bytes.constData(), std::size_t(bytes.size())));
    return target;
}

}  // namespace velmora::optrel
