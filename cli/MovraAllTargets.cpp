#include "cli/MovraAllTargets.h"

#include <QImage>
#include <cstdio>

#include "common/core/TextFile.h"
#include "common/core/UniformSource.h"
#include "common/ui/QtHelpers.h"
#include "movra/core/TargetMeasures.h"
#include "movra/ui/TargetMapPicture.h"

namespace velmora::cli {

namespace {

using namespace velmora::movra;

const char* deviceKey(PointingDevice device) {
    switch (device) {
    case PointingDevice::Mouse:
        return "mouse";
    case PointingDevice::TrackBall:
        return "trackball";
    case PointingDevice::Touch:
        return "touch";
    case PointingDevice::Stylus:
        return "stylus";
    }
    return "";
}

// The measure that colours the map: --measure, checked against what this
// device and these adaptations give.
TargetMeasure measureToDraw(const std::string& key, PointingDevice device, const AdaptationChoices& adaptations) {
    if (key.empty()) return TargetMeasure::PredictedTime;
    const std::optional<TargetMeasure> measure = measureNamed(key);
    if (!measure) throw UsageError("--measure: \"" + key + "\" is not one of " + measureKeys());
    for (TargetMeasure given : measuresOf(device, adaptations))
        if (given == *measure) return *measure;
    throw UsageError("--measure: the " + std::string(deviceKey(device)) + " analysis" +
                     (adaptations.any() ? "" : " without --adapt") + " has no \"" + key + "\" figures");
}

}  // namespace

int runMovraAllTargets(const MovraOptions& o) {
    MovraSession session(o);
    const TargetMeasure measure = measureToDraw(o.measure, session.device(), session.adaptations());

    AnalysisSettings settings;
    settings.user = session.user();
    settings.device = session.device();
    settings.adaptations = session.adaptations();
    settings.runs = o.runs.value_or(kDefaultAnalysisRuns);
    // Without --seed each analysis differs, as in the window.
    settings.seed = o.seed.value_or(systemClockTicks());

    ProgressBar bar("movra");
    AnalysisControl control;
    control.jobs = o.jobs;
    control.progress = [&bar](std::int64_t done, std::int64_t total) { return bar.update(done, total); };
    const std::optional<TargetAnalysis> analysis = analyseTargets(session.layout(), settings, control);
    bar.finish();

    // The map before the table, so a table file is the last thing a run leaves.
    if (!o.draw.empty()) savePicture(targetMapImage(QImage(qs(session.picture())), *analysis, measure), o.draw);
    const std::vector<std::string> lines = analysisCsvLines(*analysis);
    writeOrPrintLines(o.csv.value_or(std::string()), lines);
    return kExitOk;
}

}  // namespace velmora::cli
