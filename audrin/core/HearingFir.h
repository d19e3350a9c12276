#pragma once
// The audiogram's bands (and the extra band) as one linear filter: its gain at
// a frequency is the product of the factors of the bands that hold it, and it
// is a linear-phase FIR whose delay is taken off, so the filtered sound lines
// up with the input sample for sample.
//
// Design by the window method: the ideal impulse response of the
// piecewise-constant gain, cut to 2M + 1 taps with a Kaiser window. The window
// and the length follow from the deepest loss and the narrowest band, so a tone
// at the centre of any band gets its band's loss at every frame rate.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "audrin/core/BlockFilter.h"

namespace velmora::audrin {

// A stretch of frequencies and its gain.
struct GainPiece {
    double lowHz = 0;
    double highHz = 0;
    double gain = 1;
};

class HearingFir {
public:
    // The filter of `bands` at `framesPerSecond`, or nothing when no band
    // changes the sound (every level 10, or no band below half the rate). A
    // band whose level has no factor is left out. A band's edges are whole
    // hertz: low..high holds low - 0.5 to high + 0.5 Hz, so bands that meet at
    // 187 and 188 Hz leave no gap; bands past half the rate are cut there.
    static std::optional<HearingFir> design(const std::vector<Band>& bands, std::int32_t framesPerSecond);

    // Taps 0..2M; tap M is the centre.
    const std::vector<double>& taps() const { return m_taps; }
    int halfLength() const { return m_half; }
    // The wanted gain, piece by piece from 0 Hz to half the rate.
    const std::vector<GainPiece>& pieces() const { return m_pieces; }
    double wantedGain(double hz) const;
    // The designed filter's gain at `hz` (its taps' transform).
    double responseAt(double hz) const;

    // Gets the next n outputs (from output 0 on).
    using Sink = std::function<void(const float* y, std::size_t n)>;
    // y[k] = sum over j of taps[j] x[k + M - j], for k from 0 to count - 1:
    // the input convolved and moved back by M, by FFT overlap-add, to `sink`
    // in order, each output as soon as it is final (two blocks at a time). An
    // input sample at or below the last output given is never read again, so
    // the outputs may go back into the input's own array. The filter's
    // spectrum is made in double precision; the blocks are transformed in
    // single (24 bits are far finer than a 16-bit sample), two at once as the
    // real and imaginary parts of one complex transform. x holds `length`
    // samples (0 beyond). `progress` (may be empty) gets the blocks done;
    // returning false stops (the sink then had part of the output).
    bool apply(const std::int32_t* x, std::size_t length, std::size_t count, const Sink& sink,
               const std::function<bool(std::int64_t done)>& progress = {}) const;
    // The same into y[0..count).
    bool apply(const std::int32_t* x, std::size_t length, float* y, std::size_t count,
               const std::function<bool(std::int64_t done)>& progress = {}) const;
    // Blocks apply() works in for `length` inputs and `count` outputs.
    std::int64_t blocksFor(std::size_t length, std::size_t count) const;

private:
    // Transform size of the overlap-add and the new samples each block takes.
    int transformSize() const;
    std::size_t blockSamples() const { return std::size_t(transformSize() - 2 * m_half); }

    std::int32_t m_fps = 0;
    int m_half = 0;
    std::vector<double> m_taps;
    std::vector<GainPiece> m_pieces;
};

}  // namespace velmora::audrin
