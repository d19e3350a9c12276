#pragma once
// Movement-time prediction (Fitts' law with a device- and user-specific index of
// performance) and the proximity field of a run.

#include <cstdint>

#include "movra/core/RunState.h"

namespace velmora::movra {

// Device codes of the prediction.
enum DeviceCode : std::int16_t {
    kTouchDevice = 1,
    kStylusDevice = 2,
    kMouseDevice = 3,
    kTrackBallDevice = 4,
};

// Index of performance of a device for a user: Touch 1.58 log10 GS - 0.8,
// Stylus 0.04 GS + 0.41, Mouse 0.01 ROMW + 0.41, TrackBall
// 0.57 log10 GS + 0.01 ROMW - 0.3, any other code 0. Throws NumberError where a
// logarithm of a non-positive grip strength is needed.
double IndexOfPerformance(std::int16_t deviceCode, double gs, double romw);

// Time in milliseconds to reach a target of `size` pixels at `distance` pixels:
// 0 when either is 0, otherwise floor(ln(distance / size + 1) / index * 1000).
// Throws NumberError when the index is 0 or cannot be computed, when the
// logarithm has no value, or when the time does not fit 16 bits.
std::int16_t PredictMovementTime(std::int16_t deviceCode, double distance, double size, double gs, double romw);

// The run's soft-object field at (x, y): 1 at the start and end points, falling
// smoothly to 0 at a fifth of PathDistance from them, 0 beyond. Throws
// NumberError when PathDistance is 0 and the point lies on Source or Destination
// (the field has no value there).
double FieldValue(const SimulationState& simulation, std::int32_t x, std::int32_t y);

}  // namespace velmora::movra
