#include "optrel/core/EffectPipeline.h"

#include <exception>

#include "common/core/Numbers.h"
#include "common/core/SkipStep.h"
#include "optrel/core/ColourVision.h"
#include "optrel/core/FieldChartEffect.h"
#include "optrel/core/FieldLoss.h"
#include "optrel/core/Filters.h"

namespace velmora::optrel {

namespace {
int whole(double value) { return toInt32(value); }
}  // namespace

FieldEffect chooseFieldEffect(const VisualSettings& s) {
    if (!s.peripheralLoss && !s.centralLoss && s.scotomas) return FieldEffect::Scotomas;
    if (s.peripheralLoss) return FieldEffect::PeripheralLoss;
    if (s.centralLoss) return FieldEffect::CentralLoss;
    return FieldEffect::None;
}

ScotomaArguments scotomaArguments(const VisualSettings& s) {
    return {whole(s.scotomaAmount / 2.5), whole(s.gazeRadius * 0.25)};
}

PeripheralLossArguments peripheralLossArguments(const VisualSettings& s) {
    const double R = s.gazeRadius;
    const double p = divide(s.peripheralAmount, s.peripheralMaximum);
    PeripheralLossArguments a;
    a.inner = R * 0.5 - p * 0.5 * R;
    a.outer = p * 0.4 * R + R * 0.6;
    a.patchSize = whole((a.outer - a.inner) * 0.1 + 12.5);
    a.patchCount = whole(s.scotomaAmount * 0.2 + 4);
    return a;
}

double centralLossFraction(const VisualSettings& s) { return s.centralAmount / 25.0; }

void Preprocess(ScreenImage& image, const std::string& path, const VisualSettings& s, GazePoint gaze,
                UniformSource& random) {
    if (s.distortion) {
        skipIfFails([&] {
            ApplyDistortion(image, path, s.distortionAmount, path, gaze.x, gaze.y, s.gazeRadius, random);
        });
    }
    if (s.blurring) skipIfFails([&] { ApplyBlur(image, path, s.blurRadius, path); });
    if (s.contrast) skipIfFails([&] { ApplyContrast(image, path, s.contrastPercent); });
    // Colour blindness without a chosen type changes no colours.
    if (s.colourBlindness && s.colourBlindnessType != ColourBlindnessType::None) {
        skipIfFails([&] {
            SimulateColourVision(image, path, static_cast<int>(s.colourBlindnessType), s.colourModel, s.colourSeverity,
                                 path);
        });
    }
}

FieldEffectOutcome drawFieldEffect(ScreenImage& image, const std::string& path, const VisualSettings& s,
                                   GazePoint gaze, UniformSource& random) {
    FieldEffectOutcome outcome;
    outcome.effect = chooseFieldEffect(s);
    switch (outcome.effect) {
    case FieldEffect::Scotomas: {
        const ScotomaArguments a = scotomaArguments(s);
        // Skips its own failing paints; a work image it cannot read or write stays as it was.
        skipIfFails([&] { DrawScotomas(image, path, a.baseSize, a.count, gaze.x, gaze.y, s.gazeRadius, random); });
        break;
    }
    case FieldEffect::PeripheralLoss: {
        const PeripheralLossArguments a = peripheralLossArguments(s);
        skipIfFails([&] {
            DrawPeripheralLoss(image, path, a.patchSize, a.patchCount, gaze.x, gaze.y, a.inner, a.outer, random);
        });
        break;
    }
    case FieldEffect::CentralLoss:
        try {
            DrawCentralLoss(image, path, centralLossFraction(s), gaze.x, gaze.y, s.gazeRadius);
        } catch (const std::exception& error) {
            outcome.ok = false;
            outcome.error = error.what();
        }
        break;
    case FieldEffect::None:
        break;
    }
    return outcome;
}

bool drawFieldChart(ScreenImage& image, const std::string& path, const VisualSettings& s, GazePoint gaze) {
    if (!s.fieldChart.active()) return true;
    const auto map = fieldLossMapFor(s.fieldChart);
    return skipIfFails([&] { ApplyFieldLoss(image, path, *map, gaze.x, gaze.y); });
}

FieldEffectOutcome draw(ScreenImage& image, const std::string& path, const VisualSettings& s, GazePoint gaze,
                        UniformSource& random) {
    Preprocess(image, path, s, gaze, random);
    const FieldEffectOutcome outcome = drawFieldEffect(image, path, s, gaze, random);
    drawFieldChart(image, path, s, gaze);
    return outcome;
}

}  // namespace velmora::optrel
