#include "optrel/core/EffectPipeline.h"

#include <exception>

#include "common/core/Numbers.h"
#include "common/core/SkipStep.h"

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

void Preprocess(const std::string& path, const VisualSettings& s, GazePoint gaze, UniformSource& random) {
    (void)path, (void)s, (void)gaze, (void)random;
}

FieldEffectOutcome drawFieldEffect(const std::string& path, const VisualSettings& s, GazePoint gaze,
                                   UniformSource& random) {
    (void)path, (void)gaze, (void)random;
    FieldEffectOutcome outcome;
    outcome.effect = chooseFieldEffect(s);
    return outcome;
}

FieldEffectOutcome draw(const std::string& path, const VisualSettings& s, GazePoint gaze, UniformSource& random) {
    Preprocess(path, s, gaze, random);
    return drawFieldEffect(path, s, gaze, random);
}

}  // namespace velmora::optrel
