#include "movra/ui/ImpairmentLevels.h"

namespace velmora::movra {

int coverageOf(ImpairmentSelection selection) {
    return (selection.mild ? 18 : 0) + (selection.moderate ? 71 : 0) + (selection.severe ? 11 : 0);
}

ImpairmentSelection settledSelection(int coverage) {
    if (coverage <= 18) return {true, false, false};
    if (coverage <= 89) return {true, true, false};
    return {true, true, true};
}

std::string defaultProfileName(ImpairmentSelection settled) {
    if (settled.severe) return "SevereMovra.xml";
    if (settled.moderate) return "ModerateMovra.xml";
    return "MildMovra.xml";
}

}  // namespace velmora::movra
