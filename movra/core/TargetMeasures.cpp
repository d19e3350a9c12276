#include "movra/core/TargetMeasures.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numeric>

namespace velmora::movra {

namespace {

const MeasureInfo kMeasures[] = {
    {TargetMeasure::PredictedTime, "time", "predicted time (ms)", 0, true},
    {TargetMeasure::SubMovementsMean, "submovements", "sub-movements (mean)", 2, true},
    {TargetMeasure::SubMovementsP90, "submovements-p90", "sub-movements (90th percentile)", 2, true},
    {TargetMeasure::PathRatioMean, "path", "path / straight distance (mean)", 2, true},
    {TargetMeasure::PathRatioP90, "path-p90", "path / straight distance (90th percentile)", 2, true},
    {TargetMeasure::TapsMean, "taps", "taps until a hit (mean)", 2, true},
    {TargetMeasure::TapsP90, "taps-p90", "taps until a hit (90th percentile)", 2, true},
    {TargetMeasure::FirstTapHits, "first-tap", "hit with the first tap (%)", 1, false},
    {TargetMeasure::Reduction, "reduction", "reduction in distance (mean %)", 1, false},
};

std::optional<double> meanOf(const std::optional<Spread>& spread) {
    return spread ? std::optional(spread->mean) : std::nullopt;
}
std::optional<double> p90Of(const std::optional<Spread>& spread) {
    return spread ? std::optional(spread->p90) : std::nullopt;
}

}  // namespace

const MeasureInfo& measureInfo(TargetMeasure measure) {
    for (const MeasureInfo& info : kMeasures)
        if (info.measure == measure) return info;
    return kMeasures[0];
}

std::optional<TargetMeasure> measureNamed(const std::string& key) {
    for (const MeasureInfo& info : kMeasures)
        if (key == info.key) return info.measure;
    return std::nullopt;
}

std::string measureKeys() {
    std::string keys;
    for (const MeasureInfo& info : kMeasures) keys += (keys.empty() ? "" : ", ") + std::string(info.key);
    return keys;
}

std::vector<TargetMeasure> measuresOf(PointingDevice device, const AdaptationChoices& adaptations) {
    std::vector<TargetMeasure> measures{TargetMeasure::PredictedTime};
    if (device == PointingDevice::Mouse || device == PointingDevice::TrackBall) {
        measures.insert(measures.end(), {TargetMeasure::SubMovementsMean, TargetMeasure::SubMovementsP90,
                                         TargetMeasure::PathRatioMean, TargetMeasure::PathRatioP90});
    } else {
        measures.insert(measures.end(), {TargetMeasure::TapsMean, TargetMeasure::TapsP90, TargetMeasure::FirstTapHits});
    }
    if (adaptations.any()) measures.push_back(TargetMeasure::Reduction);
    return measures;
}

std::vector<TargetMeasure> measuresOf(const TargetAnalysis& analysis) {
    return measuresOf(analysis.device, analysis.adaptations);
}

std::optional<double> valueOf(const TargetFigures& figures, TargetMeasure measure) {
    switch (measure) {
    case TargetMeasure::PredictedTime:
        return figures.predictedTime ? std::optional<double>(*figures.predictedTime) : std::nullopt;
    case TargetMeasure::SubMovementsMean:
        return meanOf(figures.subMovements);
    case TargetMeasure::SubMovementsP90:
        return p90Of(figures.subMovements);
    case TargetMeasure::PathRatioMean:
        return meanOf(figures.pathRatio);
    case TargetMeasure::PathRatioP90:
        return p90Of(figures.pathRatio);
    case TargetMeasure::TapsMean:
        return meanOf(figures.taps);
    case TargetMeasure::TapsP90:
        return p90Of(figures.taps);
    case TargetMeasure::FirstTapHits:
        return figures.firstTapHits ? std::optional(100 * *figures.firstTapHits) : std::nullopt;
    case TargetMeasure::Reduction:
        return figures.meanReduction;
    }
    return std::nullopt;
}

std::string figureText(double value, int decimals) {
    // to_chars ignores the locale: a figure reads the same in any language.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    std::string text(buffer, result.ptr);
    // A negative value that rounds to zero reads as zero.
    if (text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
    return text;
}

std::string figureOf(const TargetFigures& figures, TargetMeasure measure) {
    const std::optional<double> value = valueOf(figures, measure);
    return value ? figureText(*value, measureInfo(measure).decimals) : std::string();
}

std::vector<std::optional<double>> difficultyOf(const TargetAnalysis& analysis, TargetMeasure measure) {
    std::vector<std::optional<double>> values;
    for (const TargetFigures& figures : analysis.targets) values.push_back(valueOf(figures, measure));
    double lowest = INFINITY, highest = -INFINITY;
    for (const auto& value : values) {
        if (!value) continue;
        lowest = std::min(lowest, *value);
        highest = std::max(highest, *value);
    }
    const bool harderWhenHigher = measureInfo(measure).harderWhenHigher;
    for (auto& value : values) {
        if (!value) continue;
        const double scaled = highest > lowest ? (*value - lowest) / (highest - lowest) : 0;
        value = harderWhenHigher || highest == lowest ? scaled : 1 - scaled;
    }
    return values;
}

std::vector<std::string> analysisCsvLines(const TargetAnalysis& analysis, const std::vector<std::size_t>& order) {
    const std::vector<TargetMeasure> measures = measuresOf(analysis);
    std::string header = "target,left,top,width,height,distance (px)";
    for (TargetMeasure measure : measures) header += std::string(",") + measureInfo(measure).caption;
    std::vector<std::string> lines{header};

    std::vector<std::size_t> rows = order;
    if (rows.empty()) {
        rows.resize(analysis.targets.size());
        std::iota(rows.begin(), rows.end(), std::size_t{0});
    }
    for (std::size_t index : rows) {
        const TargetFigures& figures = analysis.targets.at(index);
        const LayoutTarget& t = figures.target;
        std::string line = std::to_string(figures.row + 1);
        for (double whole : {t.left, t.top, t.width, t.height, static_cast<double>(figures.distance)})
            line += "," + figureText(whole, 0);
        for (TargetMeasure measure : measures) line += "," + figureOf(figures, measure);
        lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace velmora::movra
