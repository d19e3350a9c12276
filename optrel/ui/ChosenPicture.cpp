#include "optrel/ui/ChosenPicture.h"

#include <QMimeData>
#include <QUrl>

#include "common/screen/import/ImageImport.h"

namespace velmora::optrel {

ChosenPicture ChosenPicture::file(std::string path) {
    ChosenPicture picture;
    picture.m_label = "\"" + path + "\"";
    picture.m_path = std::move(path);
    return picture;
}

ChosenPicture ChosenPicture::image(QImage image, std::string label) {
    ChosenPicture picture;
    picture.m_image = std::move(image);
    picture.m_label = std::move(label);
    return picture;
}

std::optional<PictureSize> ChosenPicture::size() const {
    if (!m_path.empty()) return pictureSize(m_path);
    if (m_image.isNull()) return std::nullopt;
    return PictureSize{m_image.width(), m_image.height()};
}

void ChosenPicture::prepare(ScreenImage& image, const std::string& target, PictureFit fit) const {
    if (!m_path.empty()) importScreenImage(image, m_path, target, fit);
    else importScreenImage(image, m_image, target, fit);
}

std::optional<ChosenPicture> pictureFrom(const QMimeData* data, const std::string& label) {
    if (!data) return std::nullopt;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile()) return ChosenPicture::file(url.toLocalFile().toStdString());
    }
    if (data->hasImage()) {
        QImage image = qvariant_cast<QImage>(data->imageData());
        if (!image.isNull()) return ChosenPicture::image(std::move(image), label);
    }
    return std::nullopt;
}

}  // namespace velmora::optrel
