#include "common/core/NumberText.h"

#include <charconv>
#include <cmath>

namespace velmora {

std::string decimalText(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
    if (value == 0.0) return "0";  // also folds -0 into 0

    // The form of "%.15g", but never the process locale's decimal comma: Qt takes
    // the user's locale at start-up, and the files always use ".".
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    std::string text(buffer, result.ptr);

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
