#pragma once
// The state of Movra's simulation runs, held once by the Describe User form.

#include "movra/core/Layouts.h"

namespace velmora::movra {

class WriteFailureNotice;

class MovraRunState {
public:
    // The reset before a new interface: the runs' own resets, the layout
    // counters, and both path files emptied.
    void resetForNewInterface(LayoutState& layout, WriteFailureNotice& writeFailures);
    // Reads "/Config.txt" with the runs' attached reset.
    void readScreenConfiguration(LayoutState& layout);
};

}  // namespace velmora::movra
