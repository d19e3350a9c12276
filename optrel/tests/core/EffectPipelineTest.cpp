// The double-click's choice of field effect and the arguments it derives from
// the visual settings.

#include <tuple>

#include <gtest/gtest.h>

#include "optrel/core/EffectPipeline.h"

namespace velmora::optrel {
namespace {

TEST(EffectPipeline, ExactlyOneFieldEffect) {
    // {peripheral, central, scotomas} -> effect
    const std::tuple<bool, bool, bool, FieldEffect> rows[] = {
        {false, false, false, FieldEffect::None},
        {false, false, true, FieldEffect::Scotomas},
        {true, false, false, FieldEffect::PeripheralLoss},
        {true, false, true, FieldEffect::PeripheralLoss},  // scotomas only without field loss
        {false, true, false, FieldEffect::CentralLoss},
        {false, true, true, FieldEffect::CentralLoss},
        {true, true, false, FieldEffect::PeripheralLoss},  // peripheral wins over central
        {true, true, true, FieldEffect::PeripheralLoss},
    };
    for (const auto& [peripheral, central, scotomas, effect] : rows) {
        VisualSettings s;
        s.peripheralLoss = peripheral;
        s.centralLoss = central;
        s.scotomas = scotomas;
        EXPECT_EQ(chooseFieldEffect(s), effect) << peripheral << central << scotomas;
    }
}

TEST(EffectPipeline, PeripheralRingFromTheAmount) {
    // {P, D, inner, outer, patch size, patch count}
    const std::tuple<int, int, double, double, int, int> rows[] = {
        {0, 0, 43.5, 52.2, 13, 4},
        {5, 10, 21.75, 69.6, 17, 6},
        {10, 20, 0.0, 87.0, 21, 8},
        {3, 7, 30.45, 62.64, 16, 5},  // 15.719; 5.4
    };
    for (const auto& [P, D, inner, outer, size, count] : rows) {
        VisualSettings s;
        s.peripheralAmount = P;
        s.scotomaAmount = D;
        const PeripheralLossArguments a = peripheralLossArguments(s);
        EXPECT_NEAR(a.inner, inner, 1e-9) << P;
        EXPECT_NEAR(a.outer, outer, 1e-9) << P;
        EXPECT_EQ(a.patchSize, size) << P;
        EXPECT_EQ(a.patchCount, count) << D;
    }
}

TEST(EffectPipeline, ScotomasAndCentralLossFromTheAmounts) {
    // {D, base size}: whole(D / 2.5); the count is whole(87 / 4) = 22 throughout
    const std::pair<int, int> rows[] = {{0, 0}, {1, 0}, {3, 1}, {4, 2}, {13, 5}, {20, 8}};
    for (const auto& [D, size] : rows) {
        VisualSettings s;
        s.scotomaAmount = D;
        EXPECT_EQ(scotomaArguments(s).baseSize, size) << D;
        EXPECT_EQ(scotomaArguments(s).count, 22);
    }
    VisualSettings s;
    s.centralAmount = 10;
    EXPECT_DOUBLE_EQ(centralLossFraction(s), 0.4);
}

}  // namespace
}  // namespace velmora::optrel
