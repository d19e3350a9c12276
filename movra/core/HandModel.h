#pragma once
// The hand model: grip and tip pinch strength, wrist and forearm range of motion
// and rest tremor computed from age, sex, height and the motor condition, and the
// texts and slider positions the form shows for them.
//
// The form fills a HandInputs, calls updateHandMetrics (or one calculate...), and
// shows what MetricsDisplay then holds; after a profile is read it shows what
// updateDisplay returns.

#include <array>
#include <optional>
#include <string>

#include "movra/core/NormalDeviate.h"
#include "movra/core/UserValues.h"

namespace velmora::movra {

// What the form shows for one metric: its list's text and its slider's position.
struct MetricDisplay {
    std::string text;
    int slider = 0;
};

struct MetricsDisplay {
    MetricDisplay GS;      // cmbGS / sldGS
    MetricDisplay TPS;     // cmbTPS / sldTPS
    MetricDisplay ROMW;    // cmbROMW / sldROMW
    MetricDisplay ROMFA;   // cmbROMFA / sldROMFA
    MetricDisplay Tremor;  // cmbTremor / sldTremor
};

// Everything updateDisplay puts on the form.
struct UserDisplay {
    std::string ageText;     // cmbAge
    bool maleChosen = true;  // Option1 when true, Option2 otherwise
    std::string heightText;  // txtheight
    MetricsDisplay metrics;
};

struct SliderRange {
    int min;
    int max;
};
inline constexpr SliderRange kGSRange{0, 80};
inline constexpr SliderRange kTPSRange{0, 20};
inline constexpr SliderRange kROMRange{0, 150};  // sldROMW and sldROMFA
inline constexpr SliderRange kTremorRange{0, 999};

// A range-of-motion table: rows male mean, male SD, female mean, female SD;
// columns ages 0-30, 31-45, other ages.
using RangeTable = std::array<std::array<double, 3>, 4>;

// Reads a table file (at least four lines, fields 1-3 of each split at ",").
// Throws FileError when the file cannot be read and NumberError when a line or
// field is missing or not a number.
RangeTable readRangeTable(const std::string& path);

// e^(-0.35 s) for the first ticked condition in the order Cerebral Palsy,
// Parkinson's Disease, Polio; 1 with none ticked. Throws NumberError on overflow.
double conditionFactor(const ConditionInputs& conditions);
// Table column (0, 1 or 2) for a floored age: 0-30, 31-45, anything else.
int ageColumn(double flooredAge);

// The five computations. Each writes its stored value(s) into `user` and its
// metric's text and slider position into `shown`. None of them throws: an age or
// height text that is not a number (or an age beyond 16 bits) leaves `Age` or
// `Height` as it was and the computation goes on with the stored value; a
// range-of-motion computation without a readable table or age text leaves its
// metric and display as they were and draws no deviate.
void calculateGS(UserValues& user, const HandInputs& inputs, MetricsDisplay& shown);
void calculateTPS(UserValues& user, const HandInputs& inputs, MetricsDisplay& shown);
// Read "/ROMFA.txt" and "/ROMW.txt" beside the program at every call.
void calculateROMFA(UserValues& user, const HandInputs& inputs, NormalDeviate& normal, MetricsDisplay& shown);
void calculateROMW(UserValues& user, const HandInputs& inputs, NormalDeviate& normal, MetricsDisplay& shown);
void calculateTremor(UserValues& user, const HandInputs& inputs, MetricsDisplay& shown);

// calculateGS, calculateTPS, calculateROMFA, calculateROMW, calculateTremor in turn.
void updateHandMetrics(UserValues& user, const HandInputs& inputs, NormalDeviate& normal, MetricsDisplay& shown);

// The stored values as the form shows them; computes nothing.
UserDisplay updateDisplay(const UserValues& user);

// Shown text and slider position of each metric from its stored value (the
// rules updateDisplay and the computations share). Slider positions are kept
// within the slider's range.
MetricDisplay showGS(double gs);
MetricDisplay showTPS(double tps);
MetricDisplay showROM(double rom);  // wrist and forearm alike
MetricDisplay showTremor(int tremor);

// Where a metric's slider goes when its list's text changes: the text's number
// rounded half-even and kept within the range; nullopt for a text that is blank
// or not a number (the slider stays).
std::optional<int> sliderForText(const std::string& text, SliderRange range);

}  // namespace velmora::movra
