#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "audrin/core/mdlFFT.h"
#include "common/core/Numbers.h"
#include "common/testsupport/ScriptedDialogs.h"

using namespace velmora;
using namespace velmora::audrin;

namespace {

DoubleArray randomArray(std::size_t n, std::uint32_t seed) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> d(-30000, 30000);
    DoubleArray a(n);
    for (double& v : a) v = d(gen);
    return a;
}

}  // namespace

TEST(Spectral, BitHelpers) {
    const std::tuple<std::int32_t, bool, int> rows[] = {
        {0, false, 0}, {1, false, 0}, {2, true, 1}, {3, false, 0}, {12, false, 2}, {256, true, 8}, {1 << 20, true, 20}};
    for (auto [n, power, bits] : rows) {
        EXPECT_EQ(IsPowerOfTwo(n), power) << n;
        if (n >= 1) {
            EXPECT_EQ(BitsForSize(n), bits) << n;
        }
    }
    EXPECT_EQ(ReverseIndexBits(1, 8), 128);
    EXPECT_EQ(ReverseIndexBits(0b00000110, 8), 0b01100000);
    EXPECT_EQ(ReverseIndexBits(0b1011, 4), 0b1101);
    EXPECT_EQ(ReverseIndexBits(0b1011, 3), 0b110);  // only the lowest bits count
}

TEST(Spectral, ForwardTransformUsesThePositiveExponent) {
    DoubleArray re(256, 0.0), im(256, 0.0), reOut(256), imOut(256);
    re[1] = 1;
    RunFourier(256, re, im, reOut, imOut, false, nullptr);
    for (int k = 0; k < 256; ++k) {
        EXPECT_NEAR(reOut[std::size_t(k)], std::cos(2 * M_PI * k / 256), 1e-9) << k;
        EXPECT_NEAR(imOut[std::size_t(k)], std::sin(2 * M_PI * k / 256), 1e-9) << k;
    }
    EXPECT_EQ(re[1], 1);  // inputs unchanged
}

TEST(Spectral, InverseUndoesForward) {
    DoubleArray re = randomArray(64, 1), im = randomArray(64, 2), fr(64), fi(64), br(64), bi(64);
    RunFourier(64, re, im, fr, fi, false, nullptr);
    RunFourier(64, fr, fi, br, bi, true, nullptr);
    for (std::size_t i = 0; i < 64; ++i) {
        EXPECT_NEAR(br[i], re[i], 1e-7);
        EXPECT_NEAR(bi[i], im[i], 1e-7);
    }
    // The same arrays as input and output.
    DoubleArray a = re, b = im;
    RunFourier(64, a, b, a, b, false, nullptr);
    EXPECT_EQ(a, fr);
    EXPECT_EQ(b, fi);
}

TEST(Spectral, SizeThatIsNotAPowerOfTwoShowsTheMessage) {
    for (std::int32_t n : {100, 1, 0}) {
        velmora::test::ScriptedMessages messages;
        DoubleArray in(128, 1.0), reOut(128, 7.0), imOut(128, 7.0);
        RunFourier(n, in, in, reOut, imOut, false, &messages);
        ASSERT_EQ(messages.count(), 1u);
        EXPECT_EQ(messages.shown()[0].title, "Error!");
        EXPECT_EQ(messages.shown()[0].text, "Error in procedure Fourier:\r\n NumSamples is " + std::to_string(n) +
                                                ", which is not a positive integer power of two.");
        EXPECT_EQ(reOut, DoubleArray(128, 7.0));
        EXPECT_EQ(imOut, DoubleArray(128, 7.0));
    }
}

TEST(Spectral, PreparedPlanGivesTheSameBitsAsTheTransform) {
    FourierPlan plan(256);
    for (bool inverse : {false, true}) {
        DoubleArray re = randomArray(256, 3), im = randomArray(256, 4), r1(256), i1(256), r2(256), i2(256);
        RunFourier(256, re, im, r1, i1, inverse, nullptr);
        plan.run(re.data(), im.data(), r2.data(), i2.data(), inverse);
        EXPECT_EQ(r1, r2);
        EXPECT_EQ(i1, i2);
    }
}

TEST(Spectral, RaisePowerAndLevelFactors) {
    EXPECT_EQ(RaisePower(0, 3), 0);
    EXPECT_EQ(RaisePower(5, 0), 1);
    EXPECT_NEAR(RaisePower(2, 10), 1024, 1e-9);
    const int factors[] = {100000, 31623, 10000, 3162, 1000, 316, 100, 32, 10, 3, 1};
    for (int level = 0; level <= 10; ++level) {
        DoubleArray v(257, double(factors[level]));
        AttenuateBand(v, 0, 0, level, 256, 44100);
        EXPECT_DOUBLE_EQ(v[0], 1.0) << level;
    }
}

TEST(Spectral, AttenuateBandBins) {
    struct Row {
        std::int32_t low, high, level, fps;
        std::int32_t first, last;  // bins divided (last < first: none)
        double factor;
    };
    const Row rows[] = {
        {800, 1500, 8, 44100, 9, 17, 10},
        {0, 0, 8, 44100, 0, 0, 10},
        {0, 800, 10, 44100, 0, 9, 1},
        {1000, 2000, 5, 44100, 12, 23, 316},      // the extra band of sliders 1 and 2 kHz
        {2500, 5000, 6, 44100, 29, 58, 100},
        {5000, 10000, 0, 44100, 58, 116, 100000},
        {7001, 14000, 8, 44100, 81, 163, 10},
        {187, 437, 8, 44100, 2, 5, 10},
        {2000, 10000, 8, 8000, 128, 256, 10},     // past the arrays at low rates: clipped
        {10000, 14000, 8, 8000, 257, 256, 10},    // wholly past them: nothing
        {2000, 1000, 8, 44100, 1, 0, 10},         // low above high: nothing
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.low << "-" << row.high << " Hz level " << row.level << " at " << row.fps);
        DoubleArray v(257, 1000.0);
        AttenuateBand(v, row.low, row.high, row.level, 256, row.fps);
        for (int i = 0; i < 257; ++i) {
            double expected = i >= row.first && i <= row.last ? (1 / row.factor) * 1000.0 : 1000.0;
            EXPECT_EQ(v[std::size_t(i)], expected) << "bin " << i;
        }
    }
}

TEST(Spectral, LevelAboveTenFailsWithoutChangingAnything) {
    DoubleArray v(257, 5.0);
    EXPECT_THROW(AttenuateBand(v, 0, 10000, 11, 256, 44100), NumberError);
    EXPECT_EQ(v, DoubleArray(257, 5.0));
}

TEST(Spectral, SmearingOfSingleValues) {
    // values(0) = 1: every row keeps column 0, so all 128 entries become 1.
    DoubleArray v(257, 0.0);
    v[0] = 1;
    SmearSpectrum(v, 256, 44100, 3);
    for (int i = 0; i < 128; ++i) EXPECT_EQ(v[std::size_t(i)], 1.0) << i;
    EXPECT_EQ(v[128], 0.0);

    // values(50) = 1: rows 0, 1 and 50 give 1, rows 111..127 give 0, the others
    // their lower-side (row > 50) or upper-side (row < 50) weight.
    const SmearingMatrix weights(256, 44100, 3);
    DoubleArray w(257, 0.0);
    w[50] = 1;
    w[200] = 9;  // past 127: neither read nor changed
    SmearSpectrum(w, 256, 44100, 3);
    for (int r = 0; r < 128; ++r) {
        double expected = (r <= 1 || r == 50) ? 1.0 : r >= 111 ? 0.0 : weights.weight(r, 50);
        EXPECT_EQ(w[std::size_t(r)], expected) << r;
    }
    EXPECT_EQ(w[200], 9.0);
    // The two sides of row 60 around column 50 and of row 40 around it.
    double f = 59.0 * 44100 / 256, erb = 24.7 * (0.00437 * f + 1), pL = 4 * f / (3 * erb);
    EXPECT_DOUBLE_EQ(weights.weight(60, 50), (1 + pL * 10.0 / 59) * std::exp(-pL * 10.0 / 59));
    f = 39.0 * 44100 / 256, erb = 24.7 * (0.00437 * f + 1);
    double pU = 4 * f / (4 * erb);
    EXPECT_DOUBLE_EQ(weights.weight(40, 50), (1 + pU * 10.0 / 39) * std::exp(-pU * 10.0 / 39));
}

TEST(Spectral, CachedSmearingMatrixGivesTheSameBits) {
    for (std::int16_t b : {1, 5, 10}) {
        DoubleArray a = randomArray(257, 7), c = a;
        SmearSpectrum(a, 256, 22050, b);
        SmearingCache cache;
        cache.get(256, 22050, b).apply(c);
        EXPECT_EQ(a, c) << b;
        EXPECT_EQ(&cache.get(256, 22050, b), &cache.get(256, 22050, b));
    }
    DoubleArray v(257, 1.0);
    EXPECT_THROW(SmearSpectrum(v, 256, 44100, 0), NumberError);
}
