#pragma once
// A picture larger than the 1280 x 800 screen image keeps only its top-left part
// when it is prepared. Before that happens the designer is told and may choose to
// scale the whole picture down instead; Optrel and Movra ask the same question.

#include <string>

#include "common/core/Dialogs.h"

namespace velmora {

enum class PictureFit {
    KeepTopLeft,  // the screen image's own rule: cut at the right and bottom
    ScaleDown,    // the whole picture, scaled to fit with its aspect ratio kept
};

struct PictureSize {
    int width = 0;
    int height = 0;
    friend bool operator==(const PictureSize&, const PictureSize&) = default;
};

// Wider than 1280 or higher than 800.
bool isLargerThanScreen(PictureSize size);
// The size a picture is scaled down to: as large as fits in 1280 x 800 with its
// aspect ratio kept (rounded, at least one pixel each way).
PictureSize fittedSize(PictureSize size);

// The question for a larger picture: its size, the screen image's, and what Yes
// and No do.
std::string largePictureQuestion(PictureSize size);
// Asks the question when the picture is larger (Yes scales down) and otherwise
// asks nothing and keeps the screen image's rule.
PictureFit askPictureFit(MessageService& messages, PictureSize size, const std::string& title);

}  // namespace velmora
