#include "audrin/ui/AudiogramText.h"

#include <algorithm>

#include "common/core/Numbers.h"

namespace velmora::audrin {

std::optional<int> audiogramSliderValue(const std::string& text, int minimum, int maximum) {
    const auto number = parseNumber(text);
    if (!number) return std::nullopt;
    // Clamp before rounding so that huge numbers cannot overflow the conversion.
    const double clamped = std::clamp(*number, static_cast<double>(minimum), static_cast<double>(maximum));
    return static_cast<int>(roundHalfEven(clamped));
}

}  // namespace velmora::audrin
