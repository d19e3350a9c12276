#pragma once
// What Optrel's windows ask of the outside world: message boxes, the form's one
// file dialog and the random source of the presets and the effects. The form
// fills in the Qt dialogs and a clock-seeded source for whatever is left null;
// tests and the command line pass their own.

#include "common/core/Dialogs.h"
#include "common/core/UniformSource.h"

namespace velmora::optrel {

struct OptrelServices {
    MessageService* messages = nullptr;
    FileDialogService* dialog = nullptr;  // CommonDialog1: profiles and pictures
    UniformSource* random = nullptr;
};

}  // namespace velmora::optrel
