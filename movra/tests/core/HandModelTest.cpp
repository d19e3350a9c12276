#include <cmath>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "common/core/ProgramFolder.h"
#include "common/core/UniformSource.h"
#include "common/testsupport/ScriptedSource.h"
#include "common/testsupport/TempDir.h"
#include "movra/core/HandModel.h"
#include "movra/core/NormalDeviate.h"

using namespace velmora;
using namespace velmora::movra;

namespace {

// The deviate pair that the uniform draws 0.75 and 0.25 give: a = 0.5, b = -0.5,
// s = 0.5; the first call returns b f, the second the reserved a f.
const double kPairFactor = std::sqrt(-2.0 * std::log(0.5) / 0.5);
const double kFirstDeviate = -0.5 * kPairFactor;
const double kReservedDeviate = 0.5 * kPairFactor;

// Rows male mean, male SD, female mean, female SD; every cell distinct.
const char* kTable = "M mean,10,20,30\r\nM SD,1,2,3\r\nF mean,40,50,60\r\nF SD,4,5,6\r\n";

HandInputs inputs(const char* age = "40", const char* height = "165", bool male = true) {
    HandInputs in;
    in.ageText = age;
    in.heightText = height;
    in.maleChosen = male;
    return in;
}

class HandModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        setProgramFolder(dir.path().string());
        dir.write("ROMW.txt", kTable);
        dir.write("ROMFA.txt", kTable);
    }

    test::TempDir dir;
    test::ScriptedSource source{0.75f, 0.25f};
    NormalDeviate normal{source};
    UserValues user;
    MetricsDisplay shown;
};

}  // namespace

TEST(NormalDeviateTest, PolarMethodWithReserve) {
    test::ScriptedSource source{0.95f, 0.95f,   // outside the circle: drawn again
                                0.5f, 0.5f,     // the centre: drawn again
                                0.75f, 0.25f,   // accepted
                                0.5f, 0.0f};    // s exactly 1 is accepted: f = 0
    NormalDeviate normal(source);
    EXPECT_NEAR(normal.next(), kFirstDeviate, 1e-12);
    EXPECT_EQ(source.draws(), 6u);
    EXPECT_EQ(source.reseeds(), 6u);  // one reseed before every uniform draw
    EXPECT_TRUE(normal.hasReserve());
    EXPECT_NEAR(normal.next(), kReservedDeviate, 1e-12);
    EXPECT_EQ(source.draws(), 6u);  // the reserve costs no draw
    EXPECT_FALSE(normal.hasReserve());
    EXPECT_EQ(normal.next(), 0.0);
    EXPECT_EQ(source.draws(), 8u);
}

TEST(NormalDeviateTest, ProductionSourceGivesStandardNormal) {
    RandomSource random = RandomSource::reproducible(12345);
    NormalDeviate normal(random);
    const int n = 40000;
    double sum = 0, sumSquares = 0;
    int beyondTwo = 0;
    for (int i = 0; i < n; ++i) {
        double x = normal.next();
        sum += x;
        sumSquares += x * x;
        if (std::fabs(x) > 2) ++beyondTwo;
    }
    double mean = sum / n;
    EXPECT_NEAR(mean, 0.0, 0.03);
    EXPECT_NEAR(sumSquares / n - mean * mean, 1.0, 0.04);
    EXPECT_NEAR(static_cast<double>(beyondTwo) / n, 0.0455, 0.006);
}

TEST_F(HandModelTest, WorkedExampleAfterTheFormLoads) {
    updateHandMetrics(user, inputs(), normal, shown);
    EXPECT_EQ(user.Age, 40);
    EXPECT_EQ(user.Height, 165);
    EXPECT_NEAR(user.GS, 63.48, 1e-9);
    EXPECT_EQ(shown.GS.text, " 63");
    EXPECT_EQ(shown.GS.slider, 63);
    EXPECT_NEAR(user.TPS, 8.8872, 1e-9);
    EXPECT_EQ(shown.TPS.text, " 8");
    EXPECT_EQ(shown.TPS.slider, 9);
    EXPECT_EQ(user.Tremor, 25);
    EXPECT_EQ(shown.Tremor.text, "25");
    EXPECT_EQ(shown.Tremor.slider, 25);
    // ROMFA is computed before ROMW, so it takes the first deviate of the pair.
    EXPECT_NEAR(user.ROMFA, 20 + 2 * kFirstDeviate, 1e-12);
    EXPECT_NEAR(user.ROMW, 20 + 2 * kReservedDeviate, 1e-12);
    EXPECT_EQ(shown.ROMFA.text, " 18");
    EXPECT_EQ(shown.ROMW.text, " 21");
    EXPECT_EQ(shown.ROMW.slider, 21);
}

TEST_F(HandModelTest, GripAndPinchStrengthBySexAndCondition) {
    struct Row {
        const char* sex;
        ConditionInputs conditions;
        double gs;
        const char* text;
        int slider;
    };
    ConditionInputs none;
    ConditionInputs cp4;
    cp4.cerebralPalsy = {true, 4};
    ConditionInputs polio0;
    polio0.polio = {true, 0};
    ConditionInputs cp4park10 = cp4;  // the factor follows the first ticked, Cerebral Palsy
    cp4park10.parkinsons = {true, 10};
    ConditionInputs park2polio9;
    park2polio9.parkinsons = {true, 2};
    park2polio9.polio = {true, 9};
    const Row rows[] = {
        {"M", none, 63.48, " 63", 63},
        {"F", none, 33.88, " 33", 34},
        {"M", cp4, 15.654, " 15", 16},
        {"M", polio0, 63.48, " 63", 63},
        {"M", cp4park10, 15.654, " 15", 16},
        {"M", park2polio9, 63.48 * std::exp(-0.7), " 31", 32},
    };
    for (const Row& r : rows) {
        UserValues u;
        u.Sex = r.sex;
        MetricsDisplay s;
        HandInputs in = inputs();
        in.conditions = r.conditions;
        calculateGS(u, in, s);
        calculateTPS(u, in, s);
        EXPECT_NEAR(u.GS, r.gs, 5e-4) << r.text;
        EXPECT_EQ(s.GS.text, r.text);
        EXPECT_EQ(s.GS.slider, r.slider);
        EXPECT_NEAR(u.TPS, u.GS * 0.14, 1e-9);
    }
}

TEST_F(HandModelTest, OddSexCodeKeepsGripStrengthAndShrinksItUnderACondition) {
    user.Sex = "X";
    user.GS = 63.48;
    user.TPS = 5;
    HandInputs in = inputs();
    calculateGS(user, in, shown);
    EXPECT_EQ(user.GS, 63.48);
    in.conditions.cerebralPalsy = {true, 4};
    calculateGS(user, in, shown);
    calculateGS(user, in, shown);
    EXPECT_NEAR(user.GS, 63.48 * std::exp(-2.8), 1e-9);
    calculateTPS(user, in, shown);
    EXPECT_EQ(user.TPS, 0);
    EXPECT_FALSE(updateDisplay(user).maleChosen);
}

TEST_F(HandModelTest, RangeOfMotionColumnByFlooredAge) {
    struct Row {
        const char* age;
        bool male;
        double mean, sd;
    };
    const Row rows[] = {
        {"30", true, 10, 1},   {"30.9", true, 10, 1}, {"0", true, 10, 1},  {"31", true, 20, 2},
        {"45", true, 20, 2},   {"45.99", true, 20, 2}, {"46", true, 30, 3}, {"-1", true, 30, 3},
        {"-0.5", true, 30, 3}, {"40", false, 50, 5},  {"90", false, 60, 6},
    };
    for (const Row& r : rows) {
        test::ScriptedSource src{0.75f, 0.25f};
        NormalDeviate n(src);
        UserValues u;  // Sex stays "M": the option buttons choose the rows
        MetricsDisplay s;
        calculateROMW(u, inputs(r.age, "165", r.male), n, s);
        double expected = r.mean + r.sd * kFirstDeviate;
        EXPECT_NEAR(u.ROMW, expected, 1e-12) << r.age;
        EXPECT_EQ(s.ROMW.slider, static_cast<int>(std::floor(expected))) << r.age;
    }
}

TEST_F(HandModelTest, RangeOfMotionTakesTheConditionFactorAndAFreshDeviate) {
    HandInputs in = inputs("20");
    in.conditions.parkinsons = {true, 2};
    calculateROMW(user, in, normal, shown);
    EXPECT_NEAR(user.ROMW, (10 + kFirstDeviate) * std::exp(-0.7), 1e-12);
    calculateROMW(user, in, normal, shown);
    EXPECT_NEAR(user.ROMW, (10 + kReservedDeviate) * std::exp(-0.7), 1e-12);
}

TEST_F(HandModelTest, TremorFollowsParkinsonsFirst) {
    struct Row {
        ConditionInput cp, park, polio;
        int tremor;
    };
    const Row rows[] = {
        {{}, {}, {}, 25},
        {{}, {true, 10}, {}, 800},
        {{}, {true, 0}, {}, 500},
        {{true, 0}, {}, {}, 50},
        {{true, 10}, {}, {}, 350},
        {{}, {}, {true, 0}, 50},
        {{true, 5}, {true, 3}, {}, 590},
        {{true, 5}, {false, 3}, {true, 9}, 200},
    };
    for (const Row& r : rows) {
        HandInputs in = inputs();
        in.conditions = {r.cp, r.park, r.polio};
        calculateTremor(user, in, shown);
        EXPECT_EQ(user.Tremor, r.tremor);
        EXPECT_EQ(shown.Tremor.text, std::to_string(r.tremor));
        EXPECT_EQ(shown.Tremor.slider, r.tremor);
    }
}

TEST_F(HandModelTest, InputsThatCannotBeReadKeepTheirValues) {
    updateHandMetrics(user, inputs(), normal, shown);
    const UserValues before = user;
    const MetricsDisplay shownBefore = shown;

    // An age that is not a number keeps Age at 40; the new height still counts.
    calculateGS(user, inputs("forty", "180"), shown);
    EXPECT_EQ(user.Age, 40);
    EXPECT_EQ(user.Height, 180);
    EXPECT_NEAR(user.GS, 180 * 0.38 + 24.38 - 40 * 0.59, 1e-9);

    calculateGS(user, inputs("40000", "x"), shown);  // beyond 16 bits
    EXPECT_EQ(user.Age, 40);
    EXPECT_EQ(user.Height, 180);

    // No readable age: the range of motion and its display stay, no deviate is drawn.
    std::size_t draws = source.draws();
    calculateROMW(user, inputs(""), normal, shown);
    EXPECT_EQ(user.ROMW, before.ROMW);
    EXPECT_EQ(shown.ROMW.text, shownBefore.ROMW.text);

    // Tables that cannot be read leave the metric as it was.
    const char* badTables[] = {"M,1,2,3\r\nM,1,2,3\r\nF,1,2,3\r\n", "M,1,2,3\r\nM,1,2\r\nF,1,2,3\r\nF,1,2,3\r\n",
                               "M,1,2,3\r\nM,1,x,3\r\nF,1,2,3\r\nF,1,2,3\r\n", ""};
    for (const char* table : badTables) {
        dir.write("ROMFA.txt", table);
        calculateROMFA(user, inputs(), normal, shown);
        EXPECT_EQ(user.ROMFA, before.ROMFA) << table;
        EXPECT_EQ(shown.ROMFA.text, shownBefore.ROMFA.text);
    }
    std::filesystem::remove(dir.file("ROMFA.txt"));
    calculateROMFA(user, inputs(), normal, shown);
    EXPECT_EQ(user.ROMFA, before.ROMFA);
    EXPECT_EQ(source.draws(), draws);
}

TEST(HandDisplayTest, ShownTextAndSliderPositions) {
    struct Row {
        double gs;
        const char* text;
        int slider;
    };
    const Row rows[] = {
        {63.48, " 63", 63}, {63.5, " 63", 64}, {62.5, " 62", 62}, {63.6, " 63", 64},
        {92.2, " 92", 80},  {-3.2, "-4", 0},   {0, " 0", 0},
    };
    for (const Row& r : rows) {
        MetricDisplay d = showGS(r.gs);
        EXPECT_EQ(d.text, r.text) << r.gs;
        EXPECT_EQ(d.slider, r.slider) << r.gs;
    }
    // Ranges of motion are floored for the slider as well; tremor has no blank.
    EXPECT_EQ(showROM(59.9).slider, 59);
    EXPECT_EQ(showROM(160.4).slider, 150);
    EXPECT_EQ(showTPS(25).slider, 20);
    EXPECT_EQ(showTremor(1200).slider, 999);

    UserValues user;
    user.Age = 40;
    user.Sex = "F";
    user.Height = 165;
    user.GS = 33.88;
    user.TPS = 4.7432;
    user.ROMW = 59.7;
    user.ROMFA = 71.2;
    user.Tremor = 590;
    UserDisplay d = updateDisplay(user);
    EXPECT_EQ(d.ageText, "40");
    EXPECT_FALSE(d.maleChosen);
    EXPECT_EQ(d.heightText, "165");
    EXPECT_EQ(d.metrics.GS.text, " 33");
    EXPECT_EQ(d.metrics.GS.slider, 34);
    EXPECT_EQ(d.metrics.TPS.text, " 4");
    EXPECT_EQ(d.metrics.TPS.slider, 5);
    EXPECT_EQ(d.metrics.ROMW.text, " 59");
    EXPECT_EQ(d.metrics.ROMW.slider, 59);
    EXPECT_EQ(d.metrics.ROMFA.text, " 71");
    EXPECT_EQ(d.metrics.Tremor.text, "590");
    user.Sex = "M";
    EXPECT_TRUE(updateDisplay(user).maleChosen);
}

TEST(HandDisplayTest, SliderForTypedText) {
    struct Row {
        const char* text;
        std::optional<int> slider;
    };
    const Row rows[] = {
        {"70", 70}, {" 63", 63}, {"62.5", 62}, {"63.5", 64}, {"900", 80},
        {"-5", 0},  {"", std::nullopt}, {"   ", std::nullopt}, {"abc", std::nullopt},
    };
    for (const Row& r : rows) EXPECT_EQ(sliderForText(r.text, kGSRange), r.slider) << r.text;
    EXPECT_EQ(sliderForText("900", kTremorRange), 900);
}

TEST(HandDataFiles, ShippedTablesAreReadable) {
    for (const char* name : {"movra/ROMW.txt", "movra/ROMFA.txt"}) {
        RangeTable table = readRangeTable(test::sourceDataFile(name));
        for (const auto& row : table) {
            for (double value : row) {
                EXPECT_GE(value, 0) << name;
                EXPECT_LE(value, 150) << name;
            }
        }
        for (int column = 0; column < 3; ++column) {
            EXPECT_GT(table[0][column], 3 * table[1][column]) << name;  // means well above their spread
            EXPECT_GT(table[2][column], 3 * table[3][column]) << name;
        }
    }
}
