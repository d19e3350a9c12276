#pragma once
// Numbers as they appear in the suite's files and messages: "." as the decimal
// point, up to 15 significant digits, no zero before the point, and (for number
// text) a leading blank where a minus sign would stand.

#include <string>

namespace velmora {

// " 640", " .5", "-35", "-.5", " 27.3846153846154".
std::string numberText(double value);
// The same without the leading blank: "640", ".5", "-35".
std::string decimalText(double value);

}  // namespace velmora
