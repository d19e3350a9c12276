/*
 * Builds a grid of sound level by time and frequency from interleaved 16-bit stereo frames. For
 * each column it takes 512 frames centred on the column's time, applies a Hann window and runs a
 * forward FourierPlan. It then turns the first 257 outputs into dB relative to FullScale, stopping
 * at Floor. Left and right are transformed separately into their own flat column-by-bin arrays,
 * and columnSeconds maps a column back to its time.
 */
#include "audrin/core/Spectrogram.h"

#include <algorithm>
#include <cmath>

#include "audrin/core/mdlFFT.h"

namespace velmora::audrin {

namespace {

// A full-scale sine through the Hann window peaks at 32768 x 512 / 4.
constexpr double FullScale = 32768.0 * Spectrogram::WindowSamples / 4.0;

}  // namespace

double Spectrogram::columnSeconds(int column) const {
    if (columns < 1 || framesPerSecond < 1) return 0;
    // The column's centre is its index plus one half, scaled by the column width in seconds: 10
    // columns over 2 s put column 0 at 0.1 s and column 9 at 1.9 s.
    return (double(column) + 0.5) * seconds() / columns;
}

Spectrogram computeSpectrogram(const std::vector<std::int16_t>& interleaved, std::int32_t framesPerSecond,
                               int maxColumns) {
    Spectrogram s;
    s.framesPerSecond = framesPerSecond;
    s.frames = std::int64_t(interleaved.size() / 2);
    // Empty sound, a zero rate or no allowed columns returns a grid with no columns and empty
    // level arrays.
    if (s.frames < 1 || framesPerSecond < 1 || maxColumns < 1) return s;
    // One column per half window keeps neighbouring windows from sharing most of their frames:
    // 1000 frames give 1000 / 256 = 3 columns, while fewer than 256 frames still give 1.
    s.columns = int(std::clamp<std::int64_t>(s.frames / (Spectrogram::WindowSamples / 2), 1, maxColumns));
    // Every level starts at Floor, so bins a column never writes read as silence.
    s.left.assign(std::size_t(s.columns) * Spectrogram::Bins, Spectrogram::Floor);
    s.right = s.left;

    constexpr int N = Spectrogram::WindowSamples;
    std::vector<double> window(N);
    // The window is periodic (divided by N, not N - 1), so sample 0 is 0 and sample 256 is 1.
    for (int i = 0; i < N; ++i) window[std::size_t(i)] = 0.5 - 0.5 * std::cos(2 * M_PI * i / N);
    const FourierPlan plan(N);
    std::vector<double> re(N), im(N), reOut(N), imOut(N);

    for (int c = 0; c < s.columns; ++c) {
        // The window is centred on the column's middle frame.
        const std::int64_t centre = std::int64_t((double(c) + 0.5) * double(s.frames) / s.columns);
        const std::int64_t first = centre - N / 2;
        for (int channel = 0; channel < 2; ++channel) {
            for (int i = 0; i < N; ++i) {
                const std::int64_t f = first + i;
                // Frames before the start or past the end read as 0, padding the first and last
                // windows; 2 * f + channel picks the channel out of the left, right pairs.
                const double x = f >= 0 && f < s.frames ? interleaved[std::size_t(2 * f + channel)] : 0.0;
                re[std::size_t(i)] = x * window[std::size_t(i)];
                im[std::size_t(i)] = 0;
            }
            plan.run(re.data(), im.data(), reOut.data(), imOut.data(), false);
            float* out = (channel == 0 ? s.left : s.right).data() + std::size_t(c) * Spectrogram::Bins;
            for (int b = 0; b < Spectrogram::Bins; ++b) {
                const double magnitude = std::hypot(reOut[std::size_t(b)], imOut[std::size_t(b)]) / FullScale;
                // A zero magnitude would make log10 minus infinity, so it goes straight to Floor.
                out[b] = magnitude > 0 ? std::max(Spectrogram::Floor, float(20 * std::log10(magnitude)))
                                       : Spectrogram::Floor;
            }
        }
    }
    return s;
}

}  // namespace velmora::audrin
