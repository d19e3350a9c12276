// Scotomas, peripheral and central loss: the counted sweeps against plain point-
// by-point loops for several sizes, angles and places, and the pinned cases.

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "common/core/Numbers.h"
#include "common/core/TextFile.h"
#include "common/testsupport/ScreenFixtures.h"
#include "common/testsupport/ScriptedSource.h"
#include "common/testsupport/TempDir.h"
#include "optrel/core/FieldLoss.h"

namespace velmora::optrel {
namespace {

using velmora::test::ScriptedSource;

const PixelBytes& photo() {
    static const PixelBytes pixels = test::photoPixels(7);
    return pixels;
}

int clampedX(double v) { return int(ClampX(std::floor(v))); }
int clampedY(double v) { return int(ClampY(std::floor(v))); }

// The painters as plain loops over every point, radius and angle counted by
// adding each step to the previous value.
void plainPatch(PixelBytes& p, double a, int cx, int cy, double theta, bool nephroid) {
    const double last = nephroid ? 22.0 / 7 : 44.0 / 7;
    for (double i = 0; i <= a; i += 0.01)
        for (double t = 0; t <= last; t += 0.001) {
            const double fx = nephroid ? 3 * std::cos(t) - std::cos(3 * t) : std::cos(t) - std::cos(2 * t) / 2;
            const double fy = nephroid ? 3 * std::sin(t) - std::sin(3 * t) : std::sin(t) - std::sin(2 * t) / 2;
            const PixelPoint m = Mirror(clampedX(fx * i + cx), clampedY(fy * i + cy), cx, cy, theta);
            Paint(p, m.x, m.y, 0);
        }
}

void plainMeanDisc(PixelBytes& p, double a, int cx, int cy, double theta) {
    auto sweep = [&](auto&& visit) {
        for (double i = 0; i <= a; i += 0.01)
            for (double t = 0; t <= 44.0 / 7; t += 0.001)
                visit(Mirror(clampedX(std::cos(t) * i + cx), clampedY(std::sin(t) * i + cy), cx, cy, theta));
    };
    double sums[3] = {0, 0, 0};
    double n = 0;
    sweep([&](PixelPoint m) {
        ++n;
        for (int c = 0; c < 3; ++c) sums[c] += p[std::size_t(PixelOffset(m.x, m.y) + c)];
    });
    sweep([&](PixelPoint m) {
        for (int c = 0; c < 3; ++c) p[std::size_t(PixelOffset(m.x, m.y) + c)] = std::uint8_t(std::floor(sums[c] / n));
    });
}

void plainScotoma(PixelBytes& p, int a, int cx, int cy, double theta, UniformSource& random) {
    const double A = a * 0.2 * double(random.next()) + a * 0.8;
    const double B = a * 0.5 + a * 0.5 * double(random.next());
    auto mirrored = [&](double x, double y) {
        const PixelPoint m = Mirror(clampedX(x), clampedY(y), cx, cy, theta);
        Paint(p, m.x, m.y, 0);
    };
    for (int j1 = 0; j1 <= A; ++j1)
        for (int j2 = 0; j2 <= B; ++j2)
            for (double t = 0; t <= 44.0 / 7; t += 0.001) mirrored(std::cos(t) * j1 + cx, std::sin(t) * j2 + cy);
    for (int j1 = 0; j1 <= B; ++j1)
        for (int j2 = 0; j2 <= A; ++j2)
            for (double t = 0; t <= 44.0 / 7; t += 0.001) mirrored(std::cos(t) * j1 + cx, std::sin(t) * j2 + cy);
    for (int j = 0; j <= (A + B) / 2; ++j)
        for (double t = 0; t <= 44.0 / 7; t += 0.001) mirrored(std::cos(t) * j + cx, std::sin(t) * j + cy);
    const double rho = (A + B) / 2.5;
    for (int round = 0; round < 4; ++round)
        for (int j = 0; j <= a / 4.0; ++j) {
            const double sx = cx + std::cos(6.28 * double(random.next())) * rho;
            const double sy = cy + std::sin(6.28 * double(random.next())) * rho;
            for (double t = 0; t <= 44.0 / 7; t += 0.001) {
                const int x = clampedX(std::cos(t) * (double(random.next()) * j) + sx);
                const int y = clampedY(std::sin(t) * (double(random.next()) * j) + sy);
                Paint(p, x, y, 0);
            }
        }
}

// Pixels that differ between two pictures, and whether any lies outside 2 ... 1278 x 2 ... 798.
struct Changes {
    int count = 0;
    bool outsideClamp = false;
};
Changes changes(const PixelBytes& before, const PixelBytes& after) {
    Changes c;
    for (int y = 0; y < 800; ++y)
        for (int x = 0; x < 1280; ++x)
            if (test::pixelAt(before, x, y) != test::pixelAt(after, x, y)) {
                ++c.count;
                c.outsideClamp |= x < 2 || x > 1278 || y < 2 || y > 798;
            }
    return c;
}

TEST(FieldLoss, ClampAndMirror) {
    EXPECT_EQ(ClampX(-3), 2);
    EXPECT_EQ(ClampX(1278.7), 1278);
    EXPECT_EQ(ClampX(700.5), 700.5);
    EXPECT_EQ(ClampY(798.2), 798);
    EXPECT_EQ(ClampY(1.5), 2);
    const struct Row {
        int x, y, cx, cy;
        double theta;
        PixelPoint expected;
    } rows[] = {
        {100, 90, 100, 100, 0, {100, 110}},      // across a horizontal line
        {90, 100, 100, 100, M_PI / 2, {110, 100}},  // across a vertical line
        {5, 5, 0, 0, 0, {5, 2}},                  // the reflection lands above the picture: clamped
        {1270, 400, 1260, 400, M_PI / 2, {1250, 400}},
        {101, 100, 100, 100, M_PI / 4, {100, 101}},  // across the diagonal
        {100, 100, 100, 100, 2, {100, 100}},      // the centre stays
    };
    for (const Row& r : rows) EXPECT_EQ(Mirror(r.x, r.y, r.cx, r.cy, r.theta), r.expected) << r.x << "," << r.y;
}

TEST(FieldLoss, PatchesCoverWhatThePointByPointSweepsPaint) {
    const struct Row {
        bool nephroid;
        int a, cx, cy;
        double theta;
    } rows[] = {
        {true, 0, 400, 300, 1.4},   {true, 1, 400, 300, 0},     {true, 4, 640, 400, 9.8},
        {true, 10, 700, 500, 5.6},  {true, 7, 0, 0, 1.4},       {true, 6, 1279, 799, 2.5},
        {false, 0, 300, 300, 1.57}, {false, 3, 300, 300, 0.3},  {false, 8, 200, 600, 4.71},
        {false, 14, 900, 200, 2.1}, {false, 9, 1279, 0, 7.85},  {false, 5, 3, 797, 3.14},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << (r.nephroid ? "nephroid " : "cardioid ") << r.a << " at " << r.cx << ","
                                        << r.cy << " angle " << r.theta);
        PixelBytes fast = photo(), plain = photo();
        if (r.nephroid) PaintNephroidPatch(fast, r.a, r.cx, r.cy, r.theta, 0);
        else PaintCardioidPatch(fast, r.a, r.cx, r.cy, r.theta, 0);
        plainPatch(plain, r.a, r.cx, r.cy, r.theta, r.nephroid);
        EXPECT_TRUE(fast == plain);
        const Changes c = changes(photo(), fast);
        EXPECT_GT(c.count, 0);
        EXPECT_FALSE(c.outsideClamp);
    }
}

TEST(FieldLoss, MeanDiscEqualsTheTwoSweeps) {
    const struct Row {
        int a, cx, cy;
        double theta;
    } rows[] = {
        {0, 500, 300, 0}, {1, 500, 300, 0.5}, {5, 640, 400, 1.0}, {12, 100, 700, 1.5},
        {9, 0, 0, 2.0}, {16, 640, 400, 2.0}, {14, 1500, -40, 0.7},
    };
    for (const Row& r : rows) {
        PixelBytes fast = photo(), plain = photo();
        FillMeanDisc(fast, r.a, r.cx, r.cy, r.theta);
        plainMeanDisc(plain, r.a, r.cx, r.cy, r.theta);
        EXPECT_TRUE(fast == plain) << r.a << " at " << r.cx << "," << r.cy;
        EXPECT_FALSE(changes(photo(), fast).outsideClamp);
    }
}

TEST(FieldLoss, ScotomaEqualsThePlainBlot) {
    const struct Row {
        int a, cx, cy;
        double theta;
    } rows[] = {{0, 300, 300, 1}, {4, 300, 300, 0.2}, {9, 640, 400, 3.3}, {12, 2, 798, 5.9}, {6, 1279, 0, 1.1}};
    for (const Row& r : rows) {
        ScriptedSource fastDraws{0.1f, 0.9f, 0.35f, 0.6f, 0.75f, 0.02f, 0.5f};
        ScriptedSource plainDraws{0.1f, 0.9f, 0.35f, 0.6f, 0.75f, 0.02f, 0.5f};
        PixelBytes fast = photo(), plain = photo();
        PaintScotoma(fast, r.a, r.cx, r.cy, r.theta, 0, fastDraws);
        plainScotoma(plain, r.a, r.cx, r.cy, r.theta, plainDraws);
        EXPECT_TRUE(fast == plain) << r.a << " at " << r.cx << "," << r.cy;
        EXPECT_EQ(fastDraws.draws(), plainDraws.draws());
    }
}

TEST(FieldLoss, CentralLoss) {
    // Amount 0: every point falls on the gaze pixel, which keeps its colour.
    PixelBytes p = photo();
    drawCentralLoss(p, 0, 321, 123, 87);
    EXPECT_EQ(p, photo());
    // The maximum 0.4: radius whole(34.8) = 35, mirror angle 2.
    drawCentralLoss(p, 0.4, 640, 400, 87);
    PixelBytes disc = photo();
    FillMeanDisc(disc, 35, 640, 400, 2.0);
    EXPECT_EQ(p, disc);
    const Changes c = changes(photo(), p);
    EXPECT_GT(c.count, 3000);  // about pi * 35^2 pixels
    EXPECT_LT(c.count, 4100);
    EXPECT_THROW(drawCentralLoss(p, -1, 640, 400, 87), NumberError);  // no point to take a mean of
}

TEST(FieldLoss, ScotomasOfSizeZeroPaintTheirCentreOnly) {
    // Draws per blot: size (whole(4 * 0.1) = 0), place x, place y, angle, then the
    // blot's own: semi-axes, and one speckle centre and 6286 point pairs per round.
    ScriptedSource random;
    random.setCycle(true);
    for (float u : {0.1f, 0.5f, 0.5f, 0.3f}) random.push(u);
    PixelBytes p = photo();
    drawScotomas(p, 0, 1, 400, 300, 87, random);
    const Changes c = changes(photo(), p);
    EXPECT_EQ(c.count, 1);
    EXPECT_EQ(test::pixelAt(p, 400, 300), (test::Bgr{0, 0, 0}));
}

TEST(FieldLoss, BlotsAndPatchesFollowTheirDraws) {
    // Scotomas: four draws per blot place it; the blot then draws its own.
    ScriptedSource plainDraws, fastDraws;
    for (ScriptedSource* s : {&plainDraws, &fastDraws}) {
        s->setCycle(true);
        for (float u : {0.6f, 0.9f, 0.0f, 0.25f, 0.4f, 0.7f}) s->push(u);
    }
    PixelBytes fast = photo(), plain = photo();
    drawScotomas(fast, 2, 3, 5, 5, 87, fastDraws);
    for (int blot = 0; blot < 3; ++blot) {
        const double size = 2 + 4 * double(plainDraws.next());
        const double px = ClampX(5 - 87 + 2 * 87 * double(plainDraws.next()));
        const double py = ClampY(5 - 87 + 2 * 87 * double(plainDraws.next()));
        const double theta = 6.28 * double(plainDraws.next());
        plainScotoma(plain, int(std::nearbyint(size)), int(std::nearbyint(px)), int(std::nearbyint(py)), theta,
                     plainDraws);
    }
    EXPECT_TRUE(fast == plain);
    EXPECT_FALSE(changes(photo(), fast).outsideClamp);

    // Peripheral loss: one draw for the start angle, one per patch for its shape;
    // the ring radius is the middle of inner and outer.
    ScriptedSource ring{0.25f, 0.3f, 0.8f, 0.5f, 0.51f, 0.0f};
    PixelBytes patches = photo(), expected = photo();
    drawPeripheralLoss(patches, 6, 5, 640, 400, 21.75, 69.6, ring);
    EXPECT_EQ(ring.draws(), 6u);
    double phi = 0.25;
    const double rho = 21.75 + (69.6 - 21.75) * 0.5;
    const bool nephroid[] = {true, false, true, false, true};
    for (bool n : nephroid) {
        const int px = int(std::nearbyint(std::cos(phi) * rho + 640));
        const int py = int(std::nearbyint(std::sin(phi) * rho + 400));
        if (n) plainPatch(expected, 3, px, py, 4 * 1.4, true);  // whole(6 / 2) = 3, angle (k - 1) * 1.4
        else plainPatch(expected, 6, px, py, phi + 1.57, false);
        phi += 1.57;
    }
    EXPECT_TRUE(patches == expected);
}

TEST(FieldLoss, FilesAreWrittenOnlyFromARealPicture) {
    velmora::test::TempDir dir;
    const std::string path = dir.file("Result.bmp");
    ScreenImage image = test::screenHeaders();
    SaveBitmapFile(image, path, photo());

    ScriptedSource random;
    random.setCycle(true);
    random.push(0.4f);
    EXPECT_TRUE(DrawPeripheralLoss(image, path, 4, 4, 640, 400, 40, 60, random));
    EXPECT_NE(readFileBytes(path).substr(54), std::string(photo().begin(), photo().end()));
    EXPECT_TRUE(DrawScotomas(image, path, 1, 2, 640, 400, 87, random));
    DrawCentralLoss(image, path, 0.2, 640, 400, 87);
    EXPECT_EQ(readFileBytes(path).size(), 3072055u);

    const std::string missing = dir.file("Missing.bmp");
    EXPECT_FALSE(DrawScotomas(image, missing, 1, 2, 640, 400, 87, random));
    EXPECT_FALSE(DrawPeripheralLoss(image, missing, 4, 4, 640, 400, 40, 60, random));
    EXPECT_THROW(DrawCentralLoss(image, missing, 0.2, 640, 400, 87), BitmapError);
    EXPECT_FALSE(fileExists(missing));
}

}  // namespace
}  // namespace velmora::optrel
