#include "optrel/core/LiveFrame.h"

#include <utility>

#include "common/core/SkipStep.h"
#include "optrel/core/ColourVision.h"
#include "optrel/core/FieldChartEffect.h"
#include "optrel/core/FieldLoss.h"
#include "optrel/core/Filters.h"

namespace velmora::optrel {

namespace {

// A step that changes the buffer in place works on a copy that replaces the
// picture only when the step completes, as a failing file step writes nothing.
template <typename Step>
void keepIfDone(PixelBytes& pixels, Step&& step) {
    PixelBytes changed = pixels;
    if (skipIfFails([&] { step(changed); })) pixels = std::move(changed);
}

}  // namespace

PixelBytes simulatedPixels(const PixelBytes& work, const VisualSettings& s, GazePoint gaze, UniformSource& random) {
    PixelBytes pixels = work;
    if (s.distortion) {
        skipIfFails([&] {
            pixels = distortPixels(pixels, s.distortionAmount, gaze.x, gaze.y, s.gazeRadius, random);
        });
    }
    if (s.blurring) skipIfFails([&] { pixels = blurPixels(pixels, s.blurRadius); });
    if (s.contrast) keepIfDone(pixels, [&](PixelBytes& p) { contrastPixels(p, s.contrastPercent); });
    if (s.colourBlindness && s.colourBlindnessType != ColourBlindnessType::None) {
        keepIfDone(pixels, [&](PixelBytes& p) {
            recolourPixels(p, static_cast<int>(s.colourBlindnessType), s.colourModel, s.colourSeverity);
        });
    }

    switch (chooseFieldEffect(s)) {
    case FieldEffect::Scotomas: {
        const ScotomaArguments a = scotomaArguments(s);
        // Paints in place and skips its own failing blots, as the file form does.
        skipIfFails([&] { drawScotomas(pixels, a.baseSize, a.count, gaze.x, gaze.y, s.gazeRadius, random); });
        break;
    }
    case FieldEffect::PeripheralLoss: {
        const PeripheralLossArguments a = peripheralLossArguments(s);
        skipIfFails([&] {
            drawPeripheralLoss(pixels, a.patchSize, a.patchCount, gaze.x, gaze.y, a.inner, a.outer, random);
        });
        break;
    }
    case FieldEffect::CentralLoss:
        keepIfDone(pixels, [&](PixelBytes& p) {
            drawCentralLoss(p, centralLossFraction(s), gaze.x, gaze.y, s.gazeRadius);
        });
        break;
    case FieldEffect::None:
        break;
    }
    if (s.fieldChart.active()) {
        const auto map = fieldLossMapFor(s.fieldChart);
        keepIfDone(pixels, [&](PixelBytes& p) { applyFieldLoss(p, *map, gaze.x, gaze.y); });
    }
    return pixels;
}

std::uint64_t drawLiveSeed(UniformSource& random) {
    // Each draw carries 24 bits; three of them fill most of a 64-bit seed.
    std::uint64_t seed = 0;
    for (int i = 0; i < 3; ++i) seed = (seed << 24) | std::uint64_t(double(random.next()) * 16777216.0);
    return seed;
}

RandomSource liveSource(std::uint64_t seed) { return RandomSource::reproducible(seed); }

}  // namespace velmora::optrel
