#pragma once
// The state of Movra's simulation runs, held once by the Describe User form:
// the pointer state the runs, the simulation window and the replay share, and
// the output files beside the program.

#include "movra/core/Layouts.h"
#include "movra/core/OutputFiles.h"
#include "movra/core/RunState.h"

namespace velmora::movra {

class MovraRunState {
public:
    PointerState& pointer() { return m_pointer; }
    OutputFiles& files() { return m_files; }

    // The reset before a new interface: the replay forgets its recorded path,
    // the layout counters become 0 and both path files are emptied. Throws
    // FileError when the path files cannot be emptied.
    void resetForNewInterface(LayoutState& layout);
    // Reads "/Config.txt"; the touch runs' effective pointer becomes (-1, -1).
    void readScreenConfiguration(LayoutState& layout);

private:
    PointerState m_pointer;
    OutputFiles m_files;
};

}  // namespace velmora::movra
