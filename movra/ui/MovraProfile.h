#pragma once
// Movra's part of the user profile document: the element paths it reads and the
// texts its writer puts into a template.

#include <vector>

#include "common/core/ProfileSession.h"
#include "movra/core/UserValues.h"

namespace velmora::movra {

namespace profile {
inline constexpr const char* kMobility = "//User/Mobility";
inline constexpr const char* kDiseaseName = "//User/Mobility/Disease/Name";
inline constexpr const char* kDiseaseSeverity = "//User/Mobility/Disease/Severity";
inline constexpr const char* kAge = "//User/General/Age";
inline constexpr const char* kSex = "//User/General/Sex";
inline constexpr const char* kHeight = "//User/General/Height";
inline constexpr const char* kGS = "//User/Mobility/GS";
inline constexpr const char* kROMW = "//User/Mobility/ROMW";
inline constexpr const char* kTremor = "//User/Mobility/Tremor";

inline constexpr const char* kCerebralPalsy = "Cerebral Palsy";
inline constexpr const char* kParkinsons = "Parkinson's Disease";
inline constexpr const char* kPolio = "Polio";
}  // namespace profile

// The (path, text) pairs the writer replaces, in order: age, sex, grip strength
// and wrist range rounded half-even, tremor, then the name and severity of the
// first ticked condition (Cerebral Palsy, Parkinson's Disease, Polio) when one is
// ticked. Height, forearm range and tip pinch strength are not written.
std::vector<ProfileValue> profileWriterValues(const UserValues& user, const ConditionInputs& conditions);

}  // namespace velmora::movra
