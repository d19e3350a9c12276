#pragma once
// Visual field loss: dark blots scattered around the gaze point (scotomas), dark
// patches on a ring around it (peripheral loss), and a disc at the gaze point
// flattened to its mean colour (central loss). The shapes are dense parametric
// sweeps (radius in steps of 0.01, angle in steps of 0.001, each step added to the
// previous value), mirrored in a line through the shape's centre; every point is
// clamped into columns 2 ... 1278 and rows 2 ... 798.

#include <cstdint>
#include <functional>
#include <string>

#include "common/core/UniformSource.h"
#include "common/screen/mdlBitmap.h"

namespace velmora::optrel {

// Sweeps refuse a shape size above this (larger shapes cover more than the screen).
inline constexpr int MaximumShapeSize = 2000;

double ClampX(double v);  // max(min(v, 1278), 2)
double ClampY(double v);  // max(min(v, 798), 2)

struct PixelPoint {
    int x = 0, y = 0;
    friend bool operator==(const PixelPoint&, const PixelPoint&) = default;
};

// The reflection of (x, y) in the line through (cx, cy) at angle theta (radians),
// clamped and truncated.
PixelPoint Mirror(int x, int y, int cx, int cy, double theta);
// The three bytes of pixel (x, y) all become `colour`; BitmapError when the pixel
// lies outside the buffer.
void Paint(PixelBytes& pixels, int x, int y, std::uint8_t colour);

// Shape painters on a pixel buffer of screen layout. Draws come from `random`.
void PaintScotoma(PixelBytes& pixels, int a, int cx, int cy, double theta, std::uint8_t colour,
                  UniformSource& random);
void PaintNephroidPatch(PixelBytes& pixels, int a, int cx, int cy, double theta, std::uint8_t colour);
void PaintCardioidPatch(PixelBytes& pixels, int a, int cx, int cy, double theta, std::uint8_t colour);
// The disc's points take the mean colour of the points (counted with repetitions),
// rounded down.
void FillMeanDisc(PixelBytes& pixels, int a, int cx, int cy, double theta);

// k blots of base size s0 within `radius` of (cx, cy).
void drawScotomas(PixelBytes& pixels, int s0, int k, int cx, int cy, double radius, UniformSource& random);
// The k patch places of peripheral loss, in order: on the circle of radius
// (inner + outer) / 2 around (cx, cy), each a nephroid or a cardioid as the
// draws from `random` say; `patch` gets its kind, centre and the walk's angle.
void forEachPeripheralPatch(int k, int cx, int cy, double inner, double outer, UniformSource& random,
                            const std::function<void(bool nephroid, int px, int py, double phi)>& patch);
// k patches of size a on the circle of radius (inner + outer) / 2 around (cx, cy).
void drawPeripheralLoss(PixelBytes& pixels, int a, int k, int cx, int cy, double inner, double outer,
                        UniformSource& random);
// The disc of radius whole(radius * f) around the gaze point in its mean colour.
void drawCentralLoss(PixelBytes& pixels, double f, int gazeX, int gazeY, double radius);

// File forms on the image at path, written back to path. Scotomas and peripheral
// loss skip a failing paint and return whether the file was written (false when
// it could not be read or written); central loss throws on any failure and then
// writes nothing.
bool DrawScotomas(ScreenImage& image, const std::string& path, int s0, int k, int cx, int cy, double radius,
                  UniformSource& random);
bool DrawPeripheralLoss(ScreenImage& image, const std::string& path, int a, int k, int cx, int cy, double inner,
                        double outer, UniformSource& random);
void DrawCentralLoss(ScreenImage& image, const std::string& path, double f, int gazeX, int gazeY, double radius);

}  // namespace velmora::optrel
