#include "movra/ui/MovraRunState.h"

#include "common/core/ProgramFolder.h"
#include "common/core/TextFile.h"
#include "movra/ui/WriteFailureNotice.h"

namespace velmora::movra {

void MovraRunState::resetForNewInterface(LayoutState& layout, WriteFailureNotice& writeFailures) {
    Reset(layout, {}, [&] {
        writeFailures.attempt([] {
            truncateFile(dataFile("\\Path.txt"));
            truncateFile(dataFile("\\Path_1.txt"));
        });
    });
}

void MovraRunState::readScreenConfiguration(LayoutState& layout) { ReadScreenConfiguration(layout, {}); }

}  // namespace velmora::movra
