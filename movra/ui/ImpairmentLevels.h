#pragma once
// The level-of-impairment boxes of the Describe User form: the sample coverage
// of each combination of Mild, Moderate and Severe, and the rule that settles
// any coverage on one of the three selections that have a default profile.

#include <string>

namespace velmora::movra {

struct ImpairmentSelection {
    bool mild = false;
    bool moderate = false;
    bool severe = false;
    bool operator==(const ImpairmentSelection&) const = default;
};

// Percent of the population the combination covers (Mild 18, Moderate 71,
// Severe 11, and their sums; 0 for none).
int coverageOf(ImpairmentSelection selection);

// At most 18 gives {Mild}; 19 to 89 gives {Mild, Moderate}; 90 and above all three.
ImpairmentSelection settledSelection(int coverage);

// The default profile of a settled selection: "MildMovra.xml",
// "ModerateMovra.xml" or "SevereMovra.xml".
std::string defaultProfileName(ImpairmentSelection settled);

// The folder literal the default profiles live in, below the program folder.
inline constexpr const char* kDefaultProfileFolder = "/DefaultProfiles/";

}  // namespace velmora::movra
