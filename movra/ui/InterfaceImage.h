#pragma once
// The interface picture the designer chose, prepared as the 1280 x 800 screen
// image the layout and simulation windows show.

#include <string>

namespace velmora::movra {

// Prepares `picture` (a 24-bit BMP as it is, or any picture the import step
// reads) into `target`. Returns the empty text when it worked, otherwise the
// reason it failed; `target` is then left as it was.
std::string prepareScreenPicture(const std::string& picture, const std::string& target);

}  // namespace velmora::movra
