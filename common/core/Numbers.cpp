#include "common/core/Numbers.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace velmora {

namespace {

double requireNumber(double value, const char* what) {
    if (std::isnan(value) || std::isinf(value)) {
        throw NumberError(std::string(what) + ": not a finite number");
    }
    return value;
}

template <typename Int>
Int checkedWhole(double whole, const char* width) {
    if (whole < static_cast<double>(std::numeric_limits<Int>::min()) ||
        whole > static_cast<double>(std::numeric_limits<Int>::max())) {
        throw NumberError(std::string("overflow: value does not fit ") + width);
    }
    return static_cast<Int>(whole);
}

}  // namespace

double roundHalfEven(double value) {
    requireNumber(value, "round");
    // nearbyint honours the current rounding mode, which is round-to-nearest-even.
    return std::nearbyint(value);
}

double intFloor(double value) {
    requireNumber(value, "Int");
    return std::floor(value);
}

std::int16_t toInt16(double value) { return checkedWhole<std::int16_t>(roundHalfEven(value), "16 bits"); }
std::int32_t toInt32(double value) { return checkedWhole<std::int32_t>(roundHalfEven(value), "32 bits"); }

std::int16_t checkedInt16(long long value) {
    if (value < std::numeric_limits<std::int16_t>::min() || value > std::numeric_limits<std::int16_t>::max()) {
        throw NumberError("overflow: value does not fit 16 bits");
    }
    return static_cast<std::int16_t>(value);
}

std::int32_t checkedInt32(long long value) {
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max()) {
        throw NumberError("overflow: value does not fit 32 bits");
    }
    return static_cast<std::int32_t>(value);
}

long long intDivide(long long numerator, long long denominator) {
    if (denominator == 0) throw NumberError("division by zero");
    return numerator / denominator;
}

double divide(double numerator, double denominator) {
    if (denominator == 0.0) throw NumberError("division by zero");
    return finite(numerator / denominator);
}

double naturalLog(double value) {
    if (!(value > 0.0)) throw NumberError("log of a non-positive number");
    return std::log(value);
}

double log10Checked(double value) {
    if (!(value > 0.0)) throw NumberError("log of a non-positive number");
    return std::log10(value);
}

double squareRoot(double value) {
    if (!(value >= 0.0)) throw NumberError("square root of a negative number");
    return std::sqrt(value);
}

double exponential(double value) { return finite(std::exp(requireNumber(value, "exp"))); }

double finite(double value) {
    if (std::isnan(value) || std::isinf(value)) throw NumberError("overflow");
    return value;
}

std::optional<double> parseNumber(std::string_view text) {
    auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    if (text.empty()) return std::nullopt;

    bool negative = false;
    if (text.front() == '+' || text.front() == '-') {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Only digits, one point and an exponent: from_chars alone would also take
    // "inf", "nan" and hexadecimal forms.
    bool digits = false;
    std::size_t i = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) { ++i; digits = true; }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) { ++i; digits = true; }
    }
    if (!digits) return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        std::size_t expDigits = j;
        while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
        if (j == expDigits) return std::nullopt;
        i = j;
    }
    if (i != text.size()) return std::nullopt;

    double value = 0.0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (std::isinf(value)) return std::nullopt;
    return negative ? -value : value;
}

}  // namespace velmora
