#pragma once
// How the text of an audiogram combo box moves its slider.

#include <optional>
#include <string>

namespace velmora::audrin {

// The slider value for `text`: the number rounded to a whole number (halves to
// even), brought to the nearest end of minimum..maximum when it lies outside.
// nullopt when the text is not a number, so the slider stays as it is.
std::optional<int> audiogramSliderValue(const std::string& text, int minimum, int maximum);

}  // namespace velmora::audrin
