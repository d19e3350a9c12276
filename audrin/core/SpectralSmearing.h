#pragma once
// Spectral smearing as a sound is heard through auditory filters widened by a
// smearing factor b: short-time analysis and resynthesis (frames a quarter of
// a frame apart, weighted by the square root of a Hann window on the way in and
// again on the way out, whose products add up to the same sum at every sample).
// A quarter rather than half a frame keeps a steady tone's spread power from
// coming back as components a frame step apart (-27 dB instead of -14 dB
// beside a 1 kHz tone). In each frame the power of
// every bin is replaced by the power of its neighbours weighted by the widened
// roex shape centred on the bin's own frequency (i x rate / frame), each row of
// weights summing to 1 so that a flat spectrum keeps its level; the frame is
// rebuilt with its original phases. Smearing moves power between frequencies
// and neither adds nor removes any: each frame keeps its power, and a gain
// that follows the sound's envelope (over about two frames) gives back what
// the resynthesis loses where frames disagree in phase, never more than the
// sound had.

#include <complex>
#include <cstdint>
#include <functional>
#include <vector>

#include "audrin/core/RealFourier.h"

namespace velmora::audrin {

// Frame length at a frame rate: about 5.8 ms (256 samples at 44.1 and 48 kHz),
// a power of two from 64 to 1024.
int smearingFrameSize(std::int32_t framesPerSecond);

// Rows firstRow .. firstRow + 15 of the weights over columns firstColumn ..
// firstColumn + columns - 1, column by column from `offset` on (0 where a row
// keeps no weight): the product adds a whole tile's rows at once, in registers.
struct SmearingTile {
    int firstRow = 0, firstColumn = 0, columns = 0;
    std::size_t offset = 0;
};

class SpectralSmearing {
public:
    // b >= 1 (throws NumberError otherwise: the shapes divide by it).
    SpectralSmearing(std::int32_t framesPerSecond, std::int16_t b);

    int frameSize() const { return m_frame; }
    int hop() const { return m_frame / 4; }
    int bins() const { return m_frame / 2 + 1; }
    // Normalised weight of input bin `column` in output bin `row` (0 outside
    // the band of weights kept).
    double weight(int row, int column) const;
    // The unnormalised roex weight of the widened filter centred on `row`.
    double shape(int row, int column) const;
    // The square root of a periodic Hann window, frameSize() values.
    const std::vector<double>& window() const { return m_window; }

    // The weights times the power spectrum `power` (bins() values) into
    // `smeared`: the product with the band of weights kept, in single
    // precision (power needs no more, and twice as many values fit a vector).
    void smearPower(const float* power, float* smeared) const;
    // The same for `frames` spectra stored one after the other: each weight is
    // read once for all of them. Processors with fused multiply-add use it, so
    // the sums agree with smearPower's on others to rounding, not bit for bit.
    void smearPowers(const float* power, float* smeared, int frames) const;

    // Smears x[0..count) in place (through a SmearingPass). `progress` (may be
    // empty) gets the frames done now and then; returning false stops, with x
    // partly smeared.
    bool apply(float* x, std::size_t count, const std::function<bool(std::int64_t done)>& progress = {}) const;
    // Frames apply() works in for `count` samples.
    std::int64_t framesFor(std::size_t count) const;

private:
    std::int32_t m_fps;
    std::int16_t m_b;
    int m_frame;
    std::vector<double> m_window;
    static constexpr int TileRows = 16;
    std::vector<SmearingTile> m_tiles;
    std::vector<float> m_weights;
};

// One smearing of a sound of `count` samples that arrives in pieces, in order:
// the smeared sound leaves in order too, to `sink`, each piece as soon as
// nothing later changes it (about six hops behind the input), so no stage
// needs the whole sound in memory. Feeding the whole sound and finishing gives
// what SpectralSmearing::apply gives.
class SmearingPass {
public:
    // Gets the next n output samples (from sample 0 on, count in all).
    using Sink = std::function<void(const float* y, std::size_t n)>;
    SmearingPass(const SpectralSmearing& smearing, std::size_t count, Sink sink);

    // The next n samples of the sound (count in all, then finish()).
    void feed(const float* x, std::size_t n);
    // The sound has ended: the last frames and the rest of the output.
    void finish();
    std::int64_t framesDone() const { return m_framesDone; }

private:
    // Frames analysed, smeared and rebuilt together: the weights are read once
    // for all of them, and they go through the transforms in pairs.
    static constexpr int BatchFrames = 8;
    void runFrames(int frames);
    void takeFinal(const float* y, std::size_t n);
    void emitHops(bool atEnd);
    double hopGain(std::size_t hop) const;

    const SpectralSmearing& m_smearing;
    const ComplexFourier m_fourier;
    const std::size_t m_count;
    const std::size_t m_hops;
    Sink m_sink;
    int m_size, m_step, m_bins;
    std::vector<float> m_analysis, m_synthesis;  // the window, and the window over the overlap and the size
    std::vector<float> m_towardsBefore, m_towardsAfter;  // the envelope gain's slopes within a hop
    std::int64_t m_framesDone = 0;
    std::int64_t m_framesInAll = 0;

    // Input from sound index m_inputStart on (silent before 0 and after count).
    std::vector<float> m_input;
    std::int64_t m_inputStart = 0;
    std::size_t m_fed = 0;
    // The frames' spectra: pairs through one transform, then each frame's own.
    ComplexFloatBuffer m_time, m_mixed;
    std::vector<std::complex<float>> m_spectra;
    std::vector<float> m_power, m_smeared, m_gain;
    std::vector<double> m_before;
    // Rebuilt frames adding up from sound index m_pendingStart (the batch's first frame) on.
    std::vector<float> m_pending;
    std::int64_t m_pendingStart = 0;
    // Power by hop going in and coming out, as running sums (entry h: hops 0..h-1).
    std::vector<double> m_inSum, m_outSum;
    std::size_t m_inHops = 0;
    // Rebuilt samples from sound index m_heldStart on, waiting for the envelope
    // gain (which looks five hops ahead).
    std::vector<float> m_held;
    std::size_t m_heldStart = 0;
    double m_openHopPower = 0;  // the hop being completed
};

}  // namespace velmora::audrin
