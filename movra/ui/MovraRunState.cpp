#include "movra/ui/MovraRunState.h"

namespace velmora::movra {

void MovraRunState::resetForNewInterface(LayoutState& layout) {
    Reset(layout, [this] { resetRecordedPath(m_pointer.adaptation); }, [this] { m_files.ClearPathFiles(); });
}

void MovraRunState::readScreenConfiguration(LayoutState& layout) {
    ReadScreenConfiguration(layout, [this] { resetEffectivePointer(m_pointer.effectivePointer); });
}

}  // namespace velmora::movra
