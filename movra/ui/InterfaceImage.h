#pragma once
// The interface picture the designer chose, prepared as the 1280 x 800 screen
// image the layout and simulation windows show.

#include <string>

#include "common/core/Dialogs.h"
#include "common/screen/LargePicture.h"

namespace velmora::movra {

// Prepares `picture` (a 24-bit BMP as it is, or any picture the import step
// reads) into `target`, a picture larger than the screen keeping its top-left part
// unless `fit` scales it down. Returns the empty text when it worked, otherwise
// the reason it failed; `target` is then left as it was.
std::string prepareScreenPicture(const std::string& picture, const std::string& target,
                                 PictureFit fit = PictureFit::KeepTopLeft);
// The same, first asking (with `title`) whether a picture larger than the screen
// is to be scaled down to fit or cut to its top-left part.
std::string prepareScreenPicture(const std::string& picture, const std::string& target, MessageService& messages,
                                 const std::string& title);

}  // namespace velmora::movra
