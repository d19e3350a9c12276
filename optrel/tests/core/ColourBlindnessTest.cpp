// Dichromat recolouring: the published colours, the building blocks, and the fast
// recolouring against a direct computation for every one of the 2^24 colours.

#include <array>
#include <cmath>

#include <gtest/gtest.h>

#include "common/core/Numbers.h"
#include "common/core/TextFile.h"
#include "common/testsupport/ScreenFixtures.h"
#include "common/testsupport/TempDir.h"
#include "optrel/core/ColourBlindness.h"

namespace velmora::optrel {
namespace {

TEST(ColourBlindness, KnownColoursForEachType) {
    // input -> protanopia, deuteranopia, tritanopia (red, green, blue)
    const std::array<ColourBytes, 4> rows[] = {
        {{{0, 0, 0}, {21, 21, 21}, {44, 44, 44}, {21, 21, 21}}},
        {{{255, 255, 255}, {255, 255, 255}, {253, 253, 253}, {255, 255, 255}}},
        {{{255, 0, 0}, {96, 96, 28}, {148, 148, 0}, {255, 21, 21}}},
        {{{0, 255, 0}, {241, 241, 0}, {217, 217, 61}, {107, 238, 238}}},
        {{{0, 0, 255}, {21, 21, 255}, {44, 44, 253}, {0, 106, 106}}},
        {{{200, 100, 50}, {117, 117, 54}, {141, 141, 58}, {202, 96, 96}}},
    };
    for (int type = 1; type <= 3; ++type) {
        PixelBytes buffer;
        for (const auto& row : rows) {
            const ColourBytes in = row[0];
            EXPECT_EQ(simulateColour(in, type), row[std::size_t(type)])
                << "type " << type << " input " << in.red << "," << in.green << "," << in.blue;
            buffer.insert(buffer.end(), {std::uint8_t(in.blue), std::uint8_t(in.green), std::uint8_t(in.red)});
        }
        buffer.push_back(0);
        recolourPixels(buffer, type);
        for (std::size_t i = 0; i < std::size(rows); ++i) {
            const ColourBytes want = rows[i][std::size_t(type)];
            EXPECT_EQ((ColourBytes{buffer[3 * i + 2], buffer[3 * i + 1], buffer[3 * i]}), want) << type << " row " << i;
        }
    }
}

TEST(ColourBlindness, BuildingBlocks) {
    // Power: {x, y, result}
    const std::array<double, 3> powers[] = {
        {0, 2.2, 0}, {0, 0, 0}, {1, 2.2, 1}, {0.5, 0, 1}, {0.3, 1, 0.3}, {0.5, 2, std::exp(2 * std::log(0.5))},
    };
    for (const auto& [x, y, result] : powers) EXPECT_EQ(Power(x, y), result) << x << "^" << y;

    const Plane p = PlaneThroughPoints({1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    EXPECT_EQ((std::array<double, 4>{p.a, p.b, p.c, p.d}), (std::array<double, 4>{1, 1, 1, -1}));
    EXPECT_EQ(ProjectToPlane({1, 1, 1}, p), (Lms{-1, -1, -1}));

    // White after the gamut shift: every linear value is alpha + beta.
    const double x = 0.992052 + 0.003974;
    const Lms white = RgbToLms(255, 255, 255, Protanopia);
    EXPECT_DOUBLE_EQ(white.L, (17.8824 + 43.5161 + 4.11935) * x);
    EXPECT_DOUBLE_EQ(white.S, (0.0299566 + 0.184309 + 1.46709) * x);
    EXPECT_THROW(RgbToLms(1, 2, 3, 0), std::invalid_argument);
}

// A direct computation of one type for every colour: the same arithmetic in the
// same order as the step-by-step form, without the matrix slots.
class DirectRecolour {
public:
    explicit DirectRecolour(int type) : m_type(type) {
        const double alpha = type == Deuteranopia ? 0.957237 : 0.992052;
        const double beta = type == Deuteranopia ? 0.0213814 : 0.003974;
        for (int v = 0; v < 256; ++v) m_linear[v] = alpha * Power(v / 255.0, 2.2) + beta;
        const ColourBytes anchor = type == Tritanopia ? ColourBytes{255, 0, 0} : ColourBytes{0, 0, 255};
        m_plane = PlaneThroughPoints({0, 0, 0}, RgbToLms(anchor.red, anchor.green, anchor.blue, type),
                                     {65.257, 34.341, 1.675});
    }

    ColourBytes operator()(int red, int green, int blue) const {
        const double r = m_linear[red], g = m_linear[green], b = m_linear[blue];
        const Lms q{((0.0 + 17.8824 * r) + 43.5161 * g) + 4.11935 * b,
                    ((0.0 + 3.45565 * r) + 27.1554 * g) + 3.86714 * b,
                    ((0.0 + 0.0299566 * r) + 0.184309 * g) + 1.46709 * b};
        const Lms p = ProjectToPlane(q, m_plane);
        const Lms k = m_type == Protanopia ? Lms{p.L, q.M, q.S} : m_type == Deuteranopia ? Lms{q.L, p.M, q.S}
                                                                                     : Lms{q.L, q.M, p.S};
        const double outR = ((0.0 + 0.080944 * k.L) + -0.130504 * k.M) + 0.116721 * k.S;
        const double outG = ((0.0 + -0.0102485 * k.L) + 0.0540194 * k.M) + -0.113615 * k.S;
        const double outB = ((0.0 + -0.000365294 * k.L) + -0.00412163 * k.M) + 0.693513 * k.S;
        return {encode(outR), encode(outG), encode(outB)};
    }

private:
    static int encode(double v) {
        return int(roundHalfEven(std::min(255.0, Power(std::max(v, 0.0), 1 / 2.2) * 255)));
    }
    int m_type;
    double m_linear[256];
    Plane m_plane;
};

class EveryColour : public ::testing::TestWithParam<int> {};

TEST_P(EveryColour, FastRecolouringEqualsTheDirectComputation) {
    const int type = GetParam();
    const DirectRecolour direct(type);
    // The direct computation is the step-by-step one on a spread of colours...
    for (int colour = 0; colour < (1 << 24); colour += 4099) {
        const int r = colour >> 16, g = (colour >> 8) & 255, b = colour & 255;
        ASSERT_EQ(direct(r, g, b), simulateColour({r, g, b}, type)) << r << "," << g << "," << b;
    }
    // ... and the fast one equals it on all of them, in one picture.
    PixelBytes pixels(3 * std::size_t(1 << 24) + 1, 0);
    for (std::size_t colour = 0; colour < (1u << 24); ++colour) {
        pixels[3 * colour] = std::uint8_t(colour);
        pixels[3 * colour + 1] = std::uint8_t(colour >> 8);
        pixels[3 * colour + 2] = std::uint8_t(colour >> 16);
    }
    recolourPixels(pixels, type);
    int wrong = 0;
    for (int colour = 0; colour < (1 << 24); ++colour) {
        const int r = colour >> 16, g = (colour >> 8) & 255, b = colour & 255;
        const ColourBytes want = direct(r, g, b);
        const std::size_t o = 3 * std::size_t(colour);
        if ((want.red != pixels[o + 2] || want.green != pixels[o + 1] || want.blue != pixels[o]) && wrong++ < 5)
            ADD_FAILURE() << "colour " << r << "," << g << "," << b;
    }
    EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(Types, EveryColour, ::testing::Values(Protanopia, Deuteranopia, Tritanopia));

TEST(ColourBlindness, RecoloursTheFileOrLeavesItAlone) {
    velmora::test::TempDir dir;
    const std::string in = dir.file("In.bmp");
    const std::string out = dir.file("Out.bmp");
    ScreenImage image = test::screenHeaders();
    const PixelBytes photo = test::photoPixels();
    SaveBitmapFile(image, in, photo);

    SimulateColourBlindness(image, in, Tritanopia, out);
    PixelBytes expected = photo;
    recolourPixels(expected, Tritanopia);
    EXPECT_EQ(readFileBytes(out).substr(54), std::string(expected.begin(), expected.end()));

    for (int type : {0, 4}) EXPECT_THROW(SimulateColourBlindness(image, in, type, dir.file("No.bmp")), std::invalid_argument);
    EXPECT_THROW(SimulateColourBlindness(image, dir.file("missing.bmp"), 1, dir.file("No.bmp")), BitmapError);
    EXPECT_FALSE(fileExists(dir.file("No.bmp")));
}

}  // namespace
}  // namespace velmora::optrel
