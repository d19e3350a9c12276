#pragma once
// The target analysis run from a window: on every core, with a progress dialog
// and Cancel when it takes longer than half a second.

#include <optional>

#include "movra/core/TargetAnalysis.h"

class QWidget;

namespace velmora::movra {

// Nothing when the designer cancelled. The progress dialog opens over `parent`
// and blocks every window meanwhile, so nothing the analysis reads can change.
std::optional<TargetAnalysis> analyseWithProgress(const LayoutState& layout, const AnalysisSettings& settings,
                                                  QWidget* parent);

}  // namespace velmora::movra
