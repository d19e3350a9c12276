#include "common/core/NumberText.h"

#include <cmath>
#include <cstdio>

namespace velmora {

std::string decimalText(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
    if (value == 0.0) return "0";  // also folds -0 into 0

    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    std::string text(buffer);

    // Exponent form: upper-case E, at least two exponent digits (1E+16, 1E-05).
    if (auto e = text.find('e'); e != std::string::npos) text[e] = 'E';

    // No zero before the point: 0.5 -> .5, -0.5 -> -.5.
    if (text.rfind("0.", 0) == 0) {
        text.erase(0, 1);
    } else if (text.rfind("-0.", 0) == 0) {
        text.erase(1, 1);
    }
    return text;
}

std::string numberText(double value) {
    std::string text = decimalText(value);
    return text.front() == '-' ? text : " " + text;
}

}  // namespace velmora
