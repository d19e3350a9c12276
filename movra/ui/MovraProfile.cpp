#include "movra/ui/MovraProfile.h"

#include "common/core/NumberText.h"
#include "common/core/Numbers.h"

namespace velmora::movra {

std::vector<ProfileValue> profileWriterValues(const UserValues& user, const ConditionInputs& conditions) {
    std::vector<ProfileValue> values{
        {profile::kAge, decimalText(user.Age)},
        {profile::kSex, user.Sex},
        {profile::kGS, decimalText(roundHalfEven(user.GS))},
        {profile::kROMW, decimalText(roundHalfEven(user.ROMW))},
        {profile::kTremor, decimalText(user.Tremor)},
    };
    const std::pair<const ConditionInput*, const char*> order[] = {
        {&conditions.cerebralPalsy, profile::kCerebralPalsy},
        {&conditions.parkinsons, profile::kParkinsons},
        {&conditions.polio, profile::kPolio},
    };
    for (const auto& [condition, name] : order) {
        if (!condition->ticked) continue;
        values.emplace_back(profile::kDiseaseName, name);
        values.emplace_back(profile::kDiseaseSeverity, decimalText(condition->severity));
        break;
    }
    return values;
}

}  // namespace velmora::movra
