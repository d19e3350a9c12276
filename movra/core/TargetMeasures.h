#pragma once
// The figures of a target analysis as a designer reads them: which measures a
// device and adaptations give, their captions and texts, where each target
// lies on the scale from easy to hard, and the table as comma-separated values.
// The map, the window's table and the command line all show them from here.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "movra/core/TargetAnalysis.h"

namespace velmora::movra {

enum class TargetMeasure {
    PredictedTime,
    SubMovementsMean,
    SubMovementsP90,
    PathRatioMean,
    PathRatioP90,
    TapsMean,
    TapsP90,
    FirstTapHits,
    Reduction,
};

struct MeasureInfo {
    TargetMeasure measure;
    const char* key;      // its name on the command line
    const char* caption;  // table header, CSV column and legend title
    int decimals;         // figures are written with this many
    bool harderWhenHigher;
};

const MeasureInfo& measureInfo(TargetMeasure measure);
// The measure named `key` on the command line; none for another name.
std::optional<TargetMeasure> measureNamed(const std::string& key);
// Every key, for help texts: "time, submovements, ...".
std::string measureKeys();

// The measures an analysis of this device and these adaptations has, in table
// order; the predicted time first.
std::vector<TargetMeasure> measuresOf(PointingDevice device, const AdaptationChoices& adaptations);
std::vector<TargetMeasure> measuresOf(const TargetAnalysis& analysis);

// The target's value of a measure (shares in percent); none where it has none.
std::optional<double> valueOf(const TargetFigures& figures, TargetMeasure measure);
// `value` with `decimals` decimals, "." as the point whatever the locale.
std::string figureText(double value, int decimals);
// The target's figure as the table shows it; the empty text where it has none.
std::string figureOf(const TargetFigures& figures, TargetMeasure measure);

// Where each target lies from easy (0) to hard (1) on `measure`, scaled between
// the easiest and the hardest target of the analysis; all 0 when they are
// equal, none for a target without a value.
std::vector<std::optional<double>> difficultyOf(const TargetAnalysis& analysis, TargetMeasure measure);

// The table as comma-separated lines: a header, then one line per target
// ("target" is its line in the layout, from 1) in `order` (indices into
// analysis.targets; the layout's order when empty).
std::vector<std::string> analysisCsvLines(const TargetAnalysis& analysis, const std::vector<std::size_t>& order = {});

}  // namespace velmora::movra
