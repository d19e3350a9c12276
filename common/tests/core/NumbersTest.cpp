#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "common/core/NumberText.h"
#include "common/core/Numbers.h"
#include "common/testsupport/TempDir.h"

using namespace velmora;

TEST(Numbers, RoundingAndFloor) {
    struct Row {
        double value, halfEven, floor;
    };
    const Row rows[] = {
        {2.5, 2, 2},     {3.5, 4, 3},     {-2.5, -2, -3}, {-0.5, -0, -1}, {0.5, 0, 0},
        {62.5, 62, 62},  {63.5, 64, 63},  {1.49, 1, 1},   {-1.51, -2, -2}, {7, 7, 7},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(roundHalfEven(r.value), r.halfEven) << r.value;
        EXPECT_EQ(intFloor(r.value), r.floor) << r.value;
    }
}

TEST(Numbers, CheckedWidths) {
    EXPECT_EQ(toInt16(32767.4), 32767);
    EXPECT_EQ(toInt16(-32768.5), -32768);  // half to even stays in range
    EXPECT_THROW(toInt16(32767.5), NumberError);
    EXPECT_THROW(toInt16(-32769), NumberError);
    EXPECT_THROW(toInt16(std::nan("")), NumberError);
    EXPECT_THROW(toInt16(std::numeric_limits<double>::infinity()), NumberError);
    EXPECT_EQ(toInt32(2147483647.0), 2147483647);
    EXPECT_THROW(toInt32(2147483648.0), NumberError);
    EXPECT_EQ(checkedInt16(-32768), -32768);
    EXPECT_THROW(checkedInt16(40000), NumberError);
    EXPECT_THROW(checkedInt32(1LL << 31), NumberError);
}

TEST(Numbers, CheckedArithmetic) {
    EXPECT_EQ(intDivide(7, 2), 3);
    EXPECT_EQ(intDivide(-7, 2), -3);  // truncates toward zero
    EXPECT_THROW(intDivide(1, 0), NumberError);
    EXPECT_THROW(divide(1.0, 0.0), NumberError);
    EXPECT_THROW(divide(1e308, 1e-308), NumberError);
    EXPECT_DOUBLE_EQ(divide(1.0, 4.0), 0.25);
    EXPECT_THROW(naturalLog(0.0), NumberError);
    EXPECT_THROW(naturalLog(-1.0), NumberError);
    EXPECT_THROW(log10Checked(0.0), NumberError);
    EXPECT_DOUBLE_EQ(log10Checked(1000.0), 3.0);
    EXPECT_THROW(squareRoot(-1e-9), NumberError);
    EXPECT_EQ(squareRoot(0.0), 0.0);
    EXPECT_THROW(exponential(1000.0), NumberError);
    EXPECT_DOUBLE_EQ(exponential(0.0), 1.0);
}

TEST(Numbers, ParseNumber) {
    struct Row {
        const char* text;
        std::optional<double> value;
    };
    const Row rows[] = {
        {"42", 42},       {" 63.48 ", 63.48}, {"-35", -35},     {"+7", 7},        {".5", 0.5},
        {"5.", 5},        {"1e3", 1000},      {"2.5E-1", 0.25}, {"", {}},         {"   ", {}},
        {"abc", {}},      {"12abc", {}},      {"1,5", {}},      {"inf", {}},      {"nan", {}},
        {"0x10", {}},     {"-", {}},          {".", {}},        {"1e", {}},       {"1e999", {}},
    };
    for (const Row& r : rows) EXPECT_EQ(parseNumber(r.text), r.value) << '"' << r.text << '"';
}

namespace {

struct NumberTextRow {
    double value;
    const char* number;
    const char* decimal;
};

const NumberTextRow numberTextRows[] = {
    {0.5, " .5", ".5"},
    {640, " 640", "640"},
    {-35, "-35", "-35"},
    {-0.5, "-.5", "-.5"},
    {27.384615384615383, " 27.3846153846154", "27.3846153846154"},
    {0, " 0", "0"},
    {-0.0, " 0", "0"},
    {1.25, " 1.25", "1.25"},
    {1e16, " 1E+16", "1E+16"},
    {0.00001, " 1E-05", "1E-05"},
    {123456789012345.0, " 123456789012345", "123456789012345"},
    {0.1 + 0.2, " .3", ".3"},  // 15 significant digits hide the binary tail
    // Magnitudes that 15 digits cannot show in fixed form switch to an exponent:
    // from 1E+15 up, and below .0001.
    {999999999999999.0, " 999999999999999", "999999999999999"},
    {1e15, " 1E+15", "1E+15"},
    {1234567890123456.0, " 1.23456789012346E+15", "1.23456789012346E+15"},
    {1e100, " 1E+100", "1E+100"},
    {0.0001, " .0001", ".0001"},
    {0.00012345, " .00012345", ".00012345"},
    {-0.00001, "-1E-05", "-1E-05"},
    {2.5e-7, " 2.5E-07", "2.5E-07"},
};

void expectFileFormat() {
    for (const NumberTextRow& r : numberTextRows) {
        EXPECT_EQ(numberText(r.value), r.number) << r.value;
        EXPECT_EQ(decimalText(r.value), r.decimal) << r.value;
    }
}

// Sets the C locale's numbers to a comma-decimal locale (built with localedef
// into `dir`) for the lifetime of the object; active() is false when the
// machine cannot build one.
class CommaDecimalLocale {
public:
    explicit CommaDecimalLocale(const std::filesystem::path& dir) {
        const std::string target = (dir / "de_DE.UTF-8").string();
        const std::string command = "localedef -i de_DE -f UTF-8 '" + target + "' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0) return;
        ::setenv("LOCPATH", dir.c_str(), 1);
        m_active = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    }
    ~CommaDecimalLocale() {
        std::setlocale(LC_NUMERIC, "C");
        ::unsetenv("LOCPATH");
    }
    bool active() const { return m_active; }

private:
    bool m_active = false;
};

}  // namespace

TEST(NumberText, MatchesTheFileFormat) {
    expectFileFormat();
}

// Qt applications take the user's locale at start-up; the files must still get
// "." as the decimal point.
TEST(NumberText, IgnoresTheProcessLocale) {
    test::TempDir dir;
    CommaDecimalLocale locale(dir.path());
    if (!locale.active()) GTEST_SKIP() << "no comma-decimal locale can be built here";
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 0.5);
    ASSERT_STREQ(probe, "0,5");  // the locale is really in effect
    expectFileFormat();
}
