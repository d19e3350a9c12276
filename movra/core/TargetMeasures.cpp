#include "movra/core/TargetMeasures.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numeric>

#include "common/core/CsvText.h"

namespace velmora::movra {

namespace {

#define SAME_TITLE(caption) caption, caption
const MeasureInfo kMeasures[] = {
    {TargetMeasure::PredictedTime, "time", SAME_TITLE("predicted time (ms)"), 0, true},
    {TargetMeasure::SubMovementsMean, "submovements", SAME_TITLE("sub-movements (mean)"), 2, true},
    {TargetMeasure::SubMovementsP90, "submovements-p90", SAME_TITLE("sub-movements (90th percentile)"), 2, true},
    {TargetMeasure::PathRatioMean, "path", SAME_TITLE("path / straight distance (mean)"), 2, true},
    {TargetMeasure::PathRatioP90, "path-p90", SAME_TITLE("path / straight distance (90th percentile)"), 2, true},
    {TargetMeasure::TapsMean, "taps", SAME_TITLE("taps until a hit (mean)"), 2, true},
    {TargetMeasure::TapsP90, "taps-p90", SAME_TITLE("taps until a hit (90th percentile)"), 2, true},
    {TargetMeasure::FirstTapHits, "first-tap", SAME_TITLE("hit with the first tap (%)"), 1, false},
    {TargetMeasure::Reduction, "reduction", SAME_TITLE("reduction in distance (mean %)"), 1, false},
    {TargetMeasure::IndexOfDifficulty, "id", "index_of_difficulty", "index of difficulty (bits)", 2, true},
    {TargetMeasure::TargetSize, "size", SAME_TITLE("target size (AA/AAA)"), 0, true},
};
#undef SAME_TITLE

// 0 passes both rules (or is excused), 1 fails AAA only, 2 fails AA.
double sizeSeverity(const TargetSizeCheck& size) {
    if (size.minimum == SizeVerdict::Fail) return 2;
    return size.enhanced == SizeVerdict::Fail ? 1 : 0;
}

double verdictOrder(SizeVerdict verdict) {
    switch (verdict) {
    case SizeVerdict::Pass:
        return 0;
    case SizeVerdict::Exception:
        return 1;
    case SizeVerdict::Fail:
        return 2;
    }
    return 0;
}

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

std::vector<TargetMeasure> colouringsOf(PointingDevice device, const AdaptationChoices& adaptations) {
    std::vector<TargetMeasure> measures = measuresOf(device, adaptations);
    measures.insert(measures.end(), {TargetMeasure::IndexOfDifficulty, TargetMeasure::TargetSize});
    return measures;
}

std::vector<TargetMeasure> colouringsOf(const TargetAnalysis& analysis) {
    return colouringsOf(analysis.device, analysis.adaptations);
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
    case TargetMeasure::IndexOfDifficulty:
        return figures.indexOfDifficulty;
    case TargetMeasure::TargetSize:
        return sizeSeverity(figures.size);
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

std::string shortFigureText(double value, int decimals) {
    std::string text = figureText(value, decimals);
    if (text.find('.') == std::string::npos) return text;
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    return text == "-0" ? "0" : text;
}

std::string figureOf(const TargetFigures& figures, TargetMeasure measure) {
    if (measure == TargetMeasure::TargetSize)
        return shortFigureText(figures.size.cssWidth, 1) + "\u00d7" + shortFigureText(figures.size.cssHeight, 1);
    const std::optional<double> value = valueOf(figures, measure);
    return value ? figureText(*value, measureInfo(measure).decimals) : std::string();
}

std::vector<std::optional<double>> difficultyOf(const TargetAnalysis& analysis, TargetMeasure measure) {
    std::vector<std::optional<double>> values;
    for (const TargetFigures& figures : analysis.targets) values.push_back(valueOf(figures, measure));
    if (measure == TargetMeasure::TargetSize) {
        for (auto& value : values) value = *value / 2;
        return values;
    }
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

std::vector<AnalysisColumn> analysisColumns(const TargetAnalysis& analysis) {
    using Figures = const TargetFigures&;
    auto number = [](std::string header, std::function<double(Figures)> value, int decimals = 0,
                     bool sizeRule = false) {
        AnalysisColumn column{std::move(header), [=](Figures f) { return shortFigureText(value(f), decimals); },
                              [=](Figures f) { return std::optional(value(f)); }};
        column.sizeRule = sizeRule;
        return column;
    };
    std::vector<AnalysisColumn> columns{
        number("target", [](Figures f) { return f.row + 1.0; }),
        AnalysisColumn{"name", [](Figures f) { return f.name; }, nullptr},
        number("x", [](Figures f) { return f.target.left; }),
        number("y", [](Figures f) { return f.target.top; }),
        number("width", [](Figures f) { return f.target.width; }),
        number("height", [](Figures f) { return f.target.height; }),
        number("css_width", [](Figures f) { return f.size.cssWidth; }, 2, true),
        number("css_height", [](Figures f) { return f.size.cssHeight; }, 2, true),
        number("distance (px)", [](Figures f) { return static_cast<double>(f.distance); }),
    };
    auto measureColumn = [](TargetMeasure measure) {
        return AnalysisColumn{measureInfo(measure).caption, [measure](Figures f) { return figureOf(f, measure); },
                              [measure](Figures f) { return valueOf(f, measure); }};
    };
    // The index of difficulty stands beside the time it predicts, the first measure.
    columns.push_back(measureColumn(TargetMeasure::IndexOfDifficulty));
    for (TargetMeasure measure : measuresOf(analysis)) columns.push_back(measureColumn(measure));
    auto verdictColumn = [](std::string header, SizeVerdict TargetSizeCheck::*verdict) {
        AnalysisColumn column{std::move(header), [verdict](Figures f) { return std::string(verdictText(f.size.*verdict)); },
                              [verdict](Figures f) { return std::optional(verdictOrder(f.size.*verdict)); }};
        column.sizeRule = true;
        return column;
    };
    columns.push_back(verdictColumn("wcag_2_5_8", &TargetSizeCheck::minimum));
    columns.push_back(verdictColumn("wcag_2_5_5", &TargetSizeCheck::enhanced));
    AnalysisColumn mark{"wcag_exception", [](Figures f) { return std::string(exceptionKey(f.exception)); }, nullptr};
    mark.exceptionMark = true;
    columns.push_back(std::move(mark));
    return columns;
}

std::vector<std::string> analysisCsvLines(const TargetAnalysis& analysis, const std::vector<std::size_t>& order) {
    const std::vector<AnalysisColumn> columns = analysisColumns(analysis);
    std::string header;
    for (const AnalysisColumn& column : columns) header += (header.empty() ? "" : ",") + csvField(column.header);
    std::vector<std::string> lines{header};

    std::vector<std::size_t> rows = order;
    if (rows.empty()) {
        rows.resize(analysis.targets.size());
        std::iota(rows.begin(), rows.end(), std::size_t{0});
    }
    for (std::size_t index : rows) {
        const TargetFigures& figures = analysis.targets.at(index);
        std::string line;
        for (std::size_t c = 0; c < columns.size(); ++c) line += (c ? "," : "") + csvField(columns[c].text(figures));
        lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace velmora::movra
