#include "movra/core/AdaptationReplay.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "common/core/NumberText.h"
#include "common/core/Numbers.h"
#include "common/core/SkipStep.h"
#include "common/core/TextFile.h"

namespace velmora::movra {

namespace {

constexpr Rgb kAdaptedGreen{0, 255, 25};
constexpr double kGapLimit = 20;    // gaps longer than this are filled
constexpr double kGapSpacing = 10;  // one inserted point per 10 pixels of gap

// The two numbers of a path file line "x,y"; nothing for any other line.
std::optional<std::pair<double, double>> pointOfLine(const std::string& line) {
    auto comma = line.find(',');
    if (comma == std::string::npos || line.find(',', comma + 1) != std::string::npos) return std::nullopt;
    auto x = parseNumber(std::string_view(line).substr(0, comma));
    auto y = parseNumber(std::string_view(line).substr(comma + 1));
    if (!x || !y) return std::nullopt;
    return std::pair{*x, *y};
}

double lengthBetween(const PathPoint& a, const PathPoint& b) {
    double dx = static_cast<double>(b.x) - a.x;
    double dy = static_cast<double>(b.y) - a.y;
    return std::sqrt(dx * dx + dy * dy);
}

// Stores `value` as the newest entry of a 46-sample window once `taken` points
// have been read, and returns the mean absolute change between neighbours;
// 100 while the window is not yet full.
double updateWindow(std::array<double, kAnalysisWindow>& window, std::int32_t taken, double value) {
    if (taken < kAnalysisWindow) {
        if (taken < 1) throw std::out_of_range("analysis window before the first point");
        window[static_cast<std::size_t>(taken - 1)] = value;
        return 100;
    }
    if (taken > kAnalysisWindow) std::copy(window.begin() + 1, window.end(), window.begin());
    window[kAnalysisWindow - 1] = value;
    double sum = 0;
    for (int k = 0; k < kAnalysisWindow - 1; ++k) sum += std::abs(window[k] - window[k + 1]);
    return sum / (kAnalysisWindow - 1);
}

}  // namespace

std::string adaptationLabel(const AdaptationChoices& choices) {
    std::string label;
    if (choices.expAvg) label = "Exponential Average";
    if (choices.damping) label += " Damping";
    if (choices.gravityWell) label += " Gravity Well";
    return label;
}

AdaptationReplay::AdaptationReplay(const LayoutState& layout, PointerState& state, NormalDeviate& normal,
                                   PathCanvas& canvas, RunReporter& report, const OutputFiles& files)
    : m_layout(layout),
      m_state(state),
      m_adapt(state.adaptation),
      m_normal(normal),
      m_canvas(canvas),
      m_report(report),
      m_files(files) {}

bool AdaptationReplay::cursorInTarget() const {
    return CursorInTarget(m_state.effectivePointer, m_layout, m_state.simulation.TargetIndex);
}

void AdaptationReplay::LoadRecordedPath() {
    std::vector<PathPoint>& path = m_adapt.RecordedPath;
    path.clear();
    m_adapt.ReadPos = 0;

    std::vector<std::string> lines;
    try {
        lines = m_files.pathFileLines();
    } catch (const FileError&) {
        return;  // no path file: no points
    }
    UniformSource& source = m_normal.source();
    bool first = true;
    for (const std::string& line : lines) {
        auto point = pointOfLine(line);
        if (!point) continue;
        const double x = point->first;
        const double y = point->second;
        PathPoint stored;
        try {
            stored = PathPoint{toInt16(x), toInt16(y)};
        } catch (const NumberError&) {
            continue;  // beyond 16 bits: not a point of the picture
        }
        if (first) {
            m_adapt.First = stored;
            first = false;
        }
        if (path.size() > 2) {
            const PathPoint last = path.back();
            double d = std::sqrt((x - last.x) * (x - last.x) + (y - last.y) * (y - last.y));
            if (d > kGapLimit) {
                auto k = static_cast<int>(intFloor(d / kGapSpacing));
                for (int j = 1; j <= k; ++j) {
                    // Each inserted point goes the fraction j / k of the remaining way
                    // from the point before it, plus a jitter of 0-3 pixels per axis.
                    source.reseedFromClock();
                    skipIfFails([&] {
                        const PathPoint before = path.back();
                        double jitterX = intFloor(4 * static_cast<double>(source.next()));
                        double px = roundHalfEven((x - before.x) * j / k + before.x) + jitterX;
                        double jitterY = intFloor(4 * static_cast<double>(source.next()));
                        double py = roundHalfEven((y - before.y) * j / k + before.y) + jitterY;
                        path.push_back(PathPoint{toInt16(px), toInt16(py)});
                    });
                }
            }
        }
        path.push_back(stored);
    }
}

void AdaptationReplay::AdvanceCursor() {
    m_adapt.PreviousX = m_adapt.Current.x;
    m_adapt.PreviousY = m_adapt.Current.y;
    skipIfFails([&] { m_adapt.Current = m_adapt.RecordedPath.at(static_cast<std::size_t>(m_adapt.ReadPos)); });
    m_adapt.ReadPos = checkedInt32(static_cast<long long>(m_adapt.ReadPos) + 1);
    skipIfFails([&] { SlopeChangeAverage(); });
    skipIfFails([&] { DistanceChangeAverage(); });
}

double AdaptationReplay::SlopeChangeAverage() {
    const PathPoint& current = m_adapt.Current;
    double slope = 0;
    if (m_adapt.PreviousX != current.x) {
        slope = std::abs(divide(current.y - m_adapt.PreviousY, current.x - m_adapt.PreviousX));
    }
    return updateWindow(m_adapt.SlopeWindow, m_adapt.ReadPos, slope);
}

double AdaptationReplay::DistanceChangeAverage() {
    const PathPoint& current = m_adapt.Current;
    double distance = 0;
    // Only the x coordinates are compared: a point straight above or below the
    // first one counts as distance 0.
    if (m_adapt.First.x != current.x) distance = lengthBetween(m_adapt.First, current);
    return updateWindow(m_adapt.DistanceWindow, m_adapt.ReadPos, distance);
}

void AdaptationReplay::ExponentialAverage() {
    const double alpha = m_adapt.Alpha;
    EffectivePointer& pointer = m_state.effectivePointer;
    pointer.x = alpha * m_adapt.Current.x + (1 - alpha) * m_adapt.PreviousX;
    pointer.y = alpha * m_adapt.Current.y + (1 - alpha) * m_adapt.PreviousY;
    m_adapt.PreviousX = pointer.x;
    m_adapt.PreviousY = pointer.y;
}

void AdaptationReplay::Damping() {
    EffectivePointer& pointer = m_state.effectivePointer;
    const double factor = m_adapt.DampingFactor;
    double dx = m_adapt.Current.x - m_adapt.PreviousX;
    double nx = normal();
    pointer.x = m_adapt.PreviousX + dx / (1 + factor * (nx * dx) * (nx * dx));
    double dy = m_adapt.Current.y - m_adapt.PreviousY;
    double ny = normal();
    pointer.y = m_adapt.PreviousY + dy / (1 + factor * (ny * dy) * (ny * dy));
}

void AdaptationReplay::GravityWell() {
    EffectivePointer& pointer = m_state.effectivePointer;
    const PathPoint current = m_adapt.Current;
    double a = 0;
    double b = 0;
    for (int k = 0; k < m_layout.TargetCount && k < static_cast<int>(m_layout.TargetList.size()); ++k) {
        const LayoutTarget& target = m_layout.TargetList[static_cast<std::size_t>(k)];
        double cx = target.left + target.width / 2;
        double cy = target.top + target.height / 2;
        double d = std::sqrt((current.x - cx) * (current.x - cx) + (current.y - cy) * (current.y - cy));
        if (d < m_adapt.CaptureRadius) {
            pointer = EffectivePointer{cx, cy};
            // All three are evaluated, so every target within the radius moves
            // both windows on once more.
            skipIfFails([&] { a = SlopeChangeAverage(); });
            skipIfFails([&] { b = DistanceChangeAverage(); });
            bool inside = cursorInTarget();
            if (inside && (a < 0.3 || b < 3)) return;  // captured on the centre
        }
    }
    pointer = EffectivePointer{static_cast<double>(current.x), static_cast<double>(current.y)};
}

void AdaptationReplay::startFrom(const PathPoint& first) {
    m_adapt.Current = first;
    m_adapt.PreviousX = first.x;
    m_adapt.PreviousY = first.y;
}

void AdaptationReplay::setReplayConstants() {
    m_adapt.Alpha = 0.8;
    m_adapt.DampingFactor = 0.001;
    skipIfFails([&] {
        double width = m_layout.MinTargetWidth;
        double height = m_layout.MinTargetHeight;
        m_adapt.CaptureRadius = toInt16(std::sqrt(width * width + height * height));
    });
}

AdaptationOutcome AdaptationReplay::SimulateAdaptation(const AdaptationChoices& choices, bool touchOrStylus) {
    AdaptationOutcome outcome;
    LoadRecordedPath();
    m_canvas.setDrawWidth(touchOrStylus ? 6 : 3);
    m_canvas.setForeColor(kAdaptedGreen);
    setReplayConstants();

    const std::vector<PathPoint>& recorded = m_adapt.RecordedPath;
    std::vector<PathPoint>& adapted = m_adapt.AdaptedPath;
    const std::size_t n = recorded.size();
    // Each replay starts on its own first point: carried over from the last
    // replay (or (0, 0) at program start), the first step would average or damp
    // against a far-away point and add a long stroke to the adapted path.
    if (n > 0) startFrom(recorded.front());
    // Points beyond this replay's keep what earlier replays left there.
    if (adapted.size() < std::max<std::size_t>(n, 1)) adapted.resize(std::max<std::size_t>(n, 1));
    if (n > 0) adapted[0] = recorded[0];

    double recordedLength = 0;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        recordedLength = roundHalfEven(recordedLength + lengthBetween(recorded[i], recorded[i + 1]));
    }

    double adaptedLength = 0;
    const EffectivePointer& pointer = m_state.effectivePointer;
    for (std::size_t i = 1; i < n; ++i) {
        AdvanceCursor();
        if (choices.expAvg) ExponentialAverage();
        if (choices.damping) Damping();
        if (choices.gravityWell) GravityWell();
        m_canvas.dot(pointer.x, pointer.y);
        skipIfFails([&] { adapted[i] = PathPoint{toInt16(pointer.x), toInt16(pointer.y)}; });
        m_canvas.line(adapted[i - 1].x, adapted[i - 1].y, adapted[i].x, adapted[i].y);
        adaptedLength = roundHalfEven(adaptedLength + lengthBetween(adapted[i - 1], adapted[i]));
        if (choices.gravityWell && cursorInTarget()) {
            outcome.endedInTarget = true;
            break;
        }
    }

    outcome.recordedLength = recordedLength;
    outcome.adaptedLength = adaptedLength;
    outcome.label = adaptationLabel(choices);
    const std::string dueTo = " Reduction in Distance moved due to " + outcome.label + " is ";
    if (recordedLength > 0) {
        skipIfFails([&] {
            std::int32_t percent = toInt32(intFloor((recordedLength - adaptedLength) * 100 / recordedLength));
            outcome.reduction = percent;
            m_report.showMessage("Reduction in Distance moved " + numberText(percent) + "%");
            m_report.appendResultText(dueTo + numberText(percent) + "%");
        });
    } else {
        m_report.appendResultText(dueTo + "0%");
    }
    return outcome;
}

}  // namespace velmora::movra
