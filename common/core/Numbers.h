#pragma once
// The number rules every simulator follows: whole numbers by half-even rounding,
// Int as floor, truncating integer division, checked widths, and arithmetic that
// fails (throws NumberError) where a silent inf or NaN would change the outcome.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace velmora {

struct NumberError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Nearest whole number, an exact half going to the even neighbour (2.5 -> 2, -2.5 -> -2).
double roundHalfEven(double value);
// Largest whole number not above value (Int(-0.5) = -1).
double intFloor(double value);

// Rounding conversions (half-even) that throw when the value is NaN or does not fit.
std::int16_t toInt16(double value);
std::int32_t toInt32(double value);
// Width checks for values that are already whole.
std::int16_t checkedInt16(long long value);
std::int32_t checkedInt32(long long value);

// Integer division truncating toward zero; throws on a zero divisor.
long long intDivide(long long numerator, long long denominator);

// Checked real arithmetic.
double divide(double numerator, double denominator);  // zero divisor throws
double naturalLog(double value);                      // value <= 0 throws
double log10Checked(double value);                    // value <= 0 throws
double squareRoot(double value);                      // value < 0 throws
double exponential(double value);                     // overflow throws
// Any result that is NaN or infinite throws (overflow of a product or sum).
double finite(double value);

// Text to number: optional blanks, an optional sign, digits with an optional "."
// and an optional exponent. Anything else (empty text, letters, "1,5") is no number.
std::optional<double> parseNumber(std::string_view text);

}  // namespace velmora
