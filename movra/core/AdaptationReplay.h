#pragma once
// The adaptation replay: the path a run wrote is read back, its large gaps are
// filled, and its points are passed one by one through the ticked pointer
// adaptations (exponential average, damping, gravity well). The adapted path is
// drawn in green and the reduction in distance moved is reported. The cursor
// analysis behind the gravity well (slope and distance change over the last 46
// samples) lives here too.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "movra/core/Layouts.h"
#include "movra/core/NormalDeviate.h"
#include "movra/core/OutputFiles.h"
#include "movra/core/PathCanvas.h"
#include "movra/core/RunState.h"

namespace velmora::movra {

// The ticks of chkAdaptation(0) "Gravity Well", (1) "ExpAvg", (2) "Damping".
struct AdaptationChoices {
    bool gravityWell = false;
    bool expAvg = false;
    bool damping = false;
    bool any() const { return gravityWell || expAvg || damping; }
};

// What one replay did.
struct AdaptationOutcome {
    double recordedLength = 0;  // L0, rounded after every addition
    double adaptedLength = 0;   // L1
    std::optional<std::int32_t> reduction;  // P in percent; empty when L0 is 0
    // With the gravity well ticked: the replay ended because the effective
    // pointer was inside the target (captured on its centre or simply there).
    bool endedInTarget = false;
    std::string label;      // "Exponential Average", " Damping", " Gravity Well" as ticked
};

// "Exponential Average", then " Damping", then " Gravity Well", as ticked.
std::string adaptationLabel(const AdaptationChoices& choices);

class AdaptationReplay {
public:
    // `touchOrStylus`: the device chosen draws the adapted path 6 pixels wide
    // instead of 3.
    AdaptationReplay(const LayoutState& layout, PointerState& state, NormalDeviate& normal, PathCanvas& canvas,
                     RunReporter& report, const OutputFiles& files);

    AdaptationOutcome SimulateAdaptation(const AdaptationChoices& choices, bool touchOrStylus);

    // Replaces the source of the damping's normal deviates (by default the
    // normal deviate given to the constructor).
    using NormalDraw = std::function<double()>;
    void setNormalDraw(NormalDraw draw) { m_normalDraw = std::move(draw); }

    // Fills RecordedPath from the path file, filling gaps above 20 pixels after
    // the third point. A missing file reads no points; a line that is not two
    // numbers separated by "," is skipped.
    void LoadRecordedPath();
    // Previous = Current, Current = the next recorded point, both analysis
    // windows updated.
    void AdvanceCursor();
    // Mean absolute change over the window of slopes (distances from First);
    // 100 while fewer than 46 points have been taken. Each call stores one value.
    double SlopeChangeAverage();
    double DistanceChangeAverage();
    // One adaptation step each; they set the effective pointer.
    void ExponentialAverage();
    void Damping();
    void GravityWell();
    // Alpha 0.8, DampingFactor 0.001, CaptureRadius from the smallest target.
    void setReplayConstants();
    // Current and Previous both become `first`, so the replay's first step
    // starts where its path starts.
    void startFrom(const PathPoint& first);

private:
    bool cursorInTarget() const;
    double normal() { return m_normalDraw ? m_normalDraw() : m_normal.next(); }

    const LayoutState& m_layout;
    PointerState& m_state;
    AdaptationState& m_adapt;
    NormalDeviate& m_normal;
    PathCanvas& m_canvas;
    RunReporter& m_report;
    const OutputFiles& m_files;
    NormalDraw m_normalDraw;
};

}  // namespace velmora::movra
