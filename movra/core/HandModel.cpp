#include "movra/core/HandModel.h"

#include <algorithm>
#include <cmath>

#include "common/core/NumberText.h"
#include "common/core/Numbers.h"
#include "common/core/ProgramFolder.h"
#include "common/core/SkipStep.h"
#include "common/core/TextFile.h"

namespace velmora::movra {

namespace {

// A form text as a number floored to a whole one (40.9 -> 40, -0.5 -> -1).
double flooredText(const std::string& text) {
    auto value = parseNumber(text);
    if (!value) throw NumberError("not a number: " + text);
    return intFloor(*value);
}

// Reads age and height into the stored values; each that cannot be read keeps
// its value.
void readAgeAndHeight(UserValues& user, const HandInputs& inputs) {
    skipIfFails([&] { user.Age = toInt16(flooredText(inputs.ageText)); });
    skipIfFails([&] { user.Height = flooredText(inputs.heightText); });
}

// The sex-specific grip-strength regression; nullopt for a code other than M or F.
std::optional<double> gripRegression(const UserValues& user) {
    if (user.Sex == "M") return finite(user.Height * 0.38 + 24.38 - user.Age * 0.59);
    if (user.Sex == "F") return finite(user.Height * 0.21 + 11.63 - user.Age * 0.31);
    return std::nullopt;
}

int sliderPosition(double whole, SliderRange range) {
    return static_cast<int>(std::clamp(whole, static_cast<double>(range.min), static_cast<double>(range.max)));
}

void calculateROM(double& metric, MetricDisplay& shown, const char* tableLiteral, const HandInputs& inputs,
                  NormalDeviate& normal) {
    RangeTable table;
    double age = 0.0;
    try {
        table = readRangeTable(dataFile(tableLiteral));
        age = flooredText(inputs.ageText);
    } catch (const std::exception&) {
        return;  // no table or no age: the metric stays as it is
    }
    int column = ageColumn(age);
    int meanRow = inputs.maleChosen ? 0 : 2;
    skipIfFails([&] {
        metric = finite(normal.next() * table[meanRow + 1][column] + table[meanRow][column]);
    });
    skipIfFails([&] { metric = finite(metric * conditionFactor(inputs.conditions)); });
    shown = showROM(metric);
}

}  // namespace

RangeTable readRangeTable(const std::string& path) {
    std::vector<std::string> lines = readLines(path);
    if (lines.size() < 4) throw NumberError(path + ": fewer than four lines");
    RangeTable table{};
    for (std::size_t row = 0; row < 4; ++row) {
        const std::string& line = lines[row];
        std::size_t start = 0;
        for (int field = 0; field <= 3; ++field) {
            std::size_t comma = line.find(',', start);
            if (field > 0) {
                std::string text = line.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
                auto value = parseNumber(text);
                if (!value) throw NumberError(path + ": line " + std::to_string(row + 1) + " field " +
                                              std::to_string(field) + " is not a number");
                table[row][field - 1] = *value;
            }
            if (comma == std::string::npos && field < 3) {
                throw NumberError(path + ": line " + std::to_string(row + 1) + " has fewer than four fields");
            }
            start = comma + 1;
        }
    }
    return table;
}

double conditionFactor(const ConditionInputs& conditions) {
    for (const ConditionInput* condition : {&conditions.cerebralPalsy, &conditions.parkinsons, &conditions.polio}) {
        if (condition->ticked) return exponential(-0.35 * condition->severity);
    }
    return 1.0;
}

int ageColumn(double flooredAge) {
    if (flooredAge >= 0 && flooredAge <= 30) return 0;
    if (flooredAge >= 31 && flooredAge <= 45) return 1;
    return 2;
}

void calculateGS(UserValues& user, const HandInputs& inputs, MetricsDisplay& shown) {
    readAgeAndHeight(user, inputs);
    skipIfFails([&] {
        if (auto gs = gripRegression(user)) user.GS = *gs;
    });
    // With an odd sex code the old value is scaled again, so repeated runs shrink it.
    skipIfFails([&] { user.GS = finite(user.GS * conditionFactor(inputs.conditions)); });
    shown.GS = showGS(user.GS);
}

void calculateTPS(UserValues& user, const HandInputs& inputs, MetricsDisplay& shown) {
    readAgeAndHeight(user, inputs);
    skipIfFails([&] { user.TPS = gripRegression(user).value_or(0.0) * 0.14; });
    skipIfFails([&] { user.TPS = finite(user.TPS * conditionFactor(inputs.conditions)); });
    shown.TPS = showTPS(user.TPS);
}

void calculateROMFA(UserValues& user, const HandInputs& inputs, NormalDeviate& normal, MetricsDisplay& shown) {
    calculateROM(user.ROMFA, shown.ROMFA, "/ROMFA.txt", inputs, normal);
}

void calculateROMW(UserValues& user, const HandInputs& inputs, NormalDeviate& normal, MetricsDisplay& shown) {
    calculateROM(user.ROMW, shown.ROMW, "/ROMW.txt", inputs, normal);
}

void calculateTremor(UserValues& user, const HandInputs& inputs, MetricsDisplay& shown) {
    // Parkinson's Disease comes first here, unlike in the condition factor.
    const ConditionInputs& c = inputs.conditions;
    skipIfFails([&] {
        if (c.parkinsons.ticked) {
            user.Tremor = checkedInt16(30LL * c.parkinsons.severity + 500);
        } else if (c.cerebralPalsy.ticked) {
            user.Tremor = checkedInt16(30LL * c.cerebralPalsy.severity + 50);
        } else if (c.polio.ticked) {
            user.Tremor = checkedInt16(30LL * c.polio.severity + 50);
        } else {
            user.Tremor = 25;
        }
    });
    shown.Tremor = showTremor(user.Tremor);
}

void updateHandMetrics(UserValues& user, const HandInputs& inputs, NormalDeviate& normal, MetricsDisplay& shown) {
    calculateGS(user, inputs, shown);
    calculateTPS(user, inputs, shown);
    calculateROMFA(user, inputs, normal, shown);
    calculateROMW(user, inputs, normal, shown);
    calculateTremor(user, inputs, shown);
}

UserDisplay updateDisplay(const UserValues& user) {
    UserDisplay display;
    display.ageText = decimalText(user.Age);
    display.maleChosen = user.Sex == "M";
    display.heightText = decimalText(user.Height);
    display.metrics.GS = showGS(user.GS);
    display.metrics.TPS = showTPS(user.TPS);
    display.metrics.ROMFA = showROM(user.ROMFA);
    display.metrics.ROMW = showROM(user.ROMW);
    display.metrics.Tremor = showTremor(user.Tremor);
    return display;
}

MetricDisplay showGS(double gs) {
    return {numberText(intFloor(gs)), sliderPosition(roundHalfEven(gs), kGSRange)};
}

MetricDisplay showTPS(double tps) {
    return {numberText(intFloor(tps)), sliderPosition(roundHalfEven(tps), kTPSRange)};
}

MetricDisplay showROM(double rom) {
    double floored = intFloor(rom);
    return {numberText(floored), sliderPosition(floored, kROMRange)};
}

MetricDisplay showTremor(int tremor) {
    return {decimalText(tremor), sliderPosition(tremor, kTremorRange)};
}

std::optional<int> sliderForText(const std::string& text, SliderRange range) {
    auto value = parseNumber(text);
    if (!value) return std::nullopt;
    return sliderPosition(roundHalfEven(*value), range);
}

}  // namespace velmora::movra
