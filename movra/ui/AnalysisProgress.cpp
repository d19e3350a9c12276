#include "movra/ui/AnalysisProgress.h"

#include <algorithm>

#include <QProgressDialog>

namespace velmora::movra {

std::optional<TargetAnalysis> analyseWithProgress(const LayoutState& layout, const AnalysisSettings& settings,
                                                  QWidget* parent) {
    const int total = std::max(1, static_cast<int>(layout.TargetCount) * settings.runs);
    QProgressDialog progress("Analysing every target, " + QString::number(settings.runs) + " runs each…",
                             "Cancel", 0, total, parent);
    progress.setObjectName("dlgAnalysis");
    progress.setWindowTitle("Analyse All Targets");
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(500);
    progress.setAutoReset(false);

    AnalysisControl control;
    control.progress = [&progress](std::int64_t done, std::int64_t) {
        progress.setValue(static_cast<int>(done));
        return !progress.wasCanceled();
    };
    return analyseTargets(layout, settings, control);
}

}  // namespace velmora::movra
