#pragma once
// What Movra's windows ask of the outside world: message boxes, the Describe
// User form's file dialog and the uniform random source. The windows fill in the
// Qt dialogs and a clock-seeded generator for whatever is left null; tests pass
// scripted doubles.

#include "common/core/Dialogs.h"
#include "common/core/UniformSource.h"

namespace velmora::movra {

struct MovraServices {
    MessageService* messages = nullptr;
    FileDialogService* dialog = nullptr;  // the one dialog of the Describe User form
    UniformSource* source = nullptr;      // the program's uniform generator
    // The target map's own dialog, so saving a map never changes the file name
    // the form's dialog keeps.
    FileDialogService* mapDialog = nullptr;
};

}  // namespace velmora::movra
