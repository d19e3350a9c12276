#pragma once
// A picture the designer brought to the simulation: a file chosen in the dialog,
// dropped on the form or pasted as a file, or a picture pasted from the clipboard
// or captured from the screen. It is kept after preparing, so that Reset can
// prepare the same picture again.

#include <optional>
#include <string>

#include <QImage>

#include "common/screen/LargePicture.h"
#include "common/screen/mdlBitmap.h"

class QMimeData;

namespace velmora::optrel {

class ChosenPicture {
public:
    static ChosenPicture file(std::string path);
    // `label` names it in messages after "The picture", such as "from the clipboard".
    static ChosenPicture image(QImage picture, std::string label);

    // How messages name it: the quoted file name or the label.
    const std::string& label() const { return m_label; }
    // Its size when it can be told without preparing it.
    std::optional<PictureSize> size() const;
    // Prepares it as the screen image at target; throws as the import does, and
    // then writes nothing.
    void prepare(ScreenImage& image, const std::string& target, PictureFit fit) const;

private:
    std::string m_path;  // empty for a picture in memory
    QImage m_image;
    std::string m_label;
};

// The picture that clipboard or drop data carries: the first local file it names,
// otherwise the image it holds; nothing when it carries neither. `label` names an
// image held in the data.
std::optional<ChosenPicture> pictureFrom(const QMimeData* data, const std::string& label);

}  // namespace velmora::optrel
