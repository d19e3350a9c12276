#include "audrin/core/HearingFir.h"

#include <algorithm>
#include <cmath>
#include <complex>

#include "audrin/core/RealFourier.h"
#include "audrin/core/VectorClones.h"
#include "audrin/core/mdlFFT.h"
#include "common/core/Numbers.h"

namespace velmora::audrin {

namespace {

// The margin between a band's centre and the end of the filter's transition:
// the transition is made this much narrower than the band's half-width.
constexpr double TransitionMargin = 1.6;
// Below this half-width a band is not resolved at its centre (the filter would
// grow without bound for a band of a few hertz); it is still applied.
constexpr double NarrowestHalfWidthHz = 50;
// Pieces narrower than this (the hertz two bands share at a common edge) do
// not set how deep the filter must reach.
constexpr double NarrowPieceHz = 10;
constexpr int LongestHalfLength = 16384;

struct GainBand {
    double lowHz, highHz, gain;
};

// I0, the modified Bessel function of the first kind of order 0.
double besselI0(double x) {
    // The power series converges for every x; terms fall below 1e-17 of the sum
    // long before x = 30 (beta never exceeds about 12 here).
    double sum = 1, term = 1;
    const double quarter = x * x / 4;
    for (int k = 1; k < 500 && term > 1e-17 * sum; ++k) {
        term *= quarter / (double(k) * k);
        sum += term;
    }
    return sum;
}

// The Kaiser window's shape parameter for a stopband `a` dB below the
// passband, and the taps (2M + 1) it needs for a transition `transitionHz`
// wide at `fps`.
double kaiserBetaFor(double a) {
    if (a > 50) return 0.1102 * (a - 8.7);
    if (a >= 21) return 0.5842 * std::pow(a - 21, 0.4) + 0.07886 * (a - 21);
    return 0;
}

int kaiserHalfLength(double a, double transitionHz, double fps) {
    // Kaiser's estimate of the order: (A - 7.95) / (2.285 x the transition in radians).
    const double order = (a - 7.95) / (2.285 * 2 * M_PI * transitionHz / fps);
    return std::clamp(int(std::ceil(order / 2)), 1, LongestHalfLength);
}

}  // namespace

std::optional<HearingFir> HearingFir::design(const std::vector<Band>& bands, std::int32_t fps) {
    if (fps <= 0) throw NumberError("division by zero: frames per second is 0");
    const double nyquist = fps / 2.0;
    std::vector<GainBand> active;
    for (const Band& band : bands) {
        double gain = 1;
        try {
            gain = levelGain(band.level);
        } catch (const NumberError&) {
            continue;  // a level with no factor: the band is left out
        }
        if (gain == 1 || band.lowHz > band.highHz) continue;
        const double low = std::max(band.lowHz - 0.5, 0.0);
        const double high = std::min(band.highHz + 0.5, nyquist);
        if (low < high) active.push_back({low, high, gain});
    }
    if (active.empty()) return std::nullopt;

    HearingFir fir;
    fir.m_fps = fps;
    std::vector<double> edges{0, nyquist};
    for (const GainBand& b : active) {
        edges.push_back(b.lowHz);
        edges.push_back(b.highHz);
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    for (std::size_t e = 0; e + 1 < edges.size(); ++e) {
        const double mid = (edges[e] + edges[e + 1]) / 2;
        double gain = 1;
        for (const GainBand& b : active)
            if (b.lowHz < mid && mid < b.highHz) gain *= b.gain;
        if (!fir.m_pieces.empty() && fir.m_pieces.back().gain == gain)
            fir.m_pieces.back().highHz = edges[e + 1];
        else
            fir.m_pieces.push_back({edges[e], edges[e + 1], gain});
    }

    // How deep: the deepest loss of a piece that is more than a shared edge,
    // with 20 dB to spare, so the leakage of a band's two edges (each up to the
    // window's stopband level) stays a fifth of the gain at its centre.
    double depth = 0, anyDepth = 0;
    for (const GainPiece& piece : fir.m_pieces) {
        const double db = -20 * std::log10(piece.gain);
        anyDepth = std::max(anyDepth, db);
        if (piece.highHz - piece.lowHz >= NarrowPieceHz) depth = std::max(depth, db);
    }
    if (depth == 0) depth = anyDepth;
    const double attenuation = std::clamp(depth + 20, 50.0, 140.0);
    // How sharp: the transition fits inside the narrowest band's half-width.
    double halfWidth = nyquist;
    for (const GainBand& b : active) halfWidth = std::min(halfWidth, (b.highHz - b.lowHz) / 2);
    halfWidth = std::max(halfWidth, NarrowestHalfWidthHz);
    const int m = kaiserHalfLength(attenuation, 2 * halfWidth / TransitionMargin, fps);
    fir.m_half = m;
    const double beta = kaiserBetaFor(attenuation);

    // The ideal response is a unit impulse plus, for each piece, (gain - 1)
    // times the impulse response of a band-pass over it: where every gain is
    // 1 the filter is exactly an impulse.
    fir.m_taps.assign(std::size_t(2 * m + 1), 0.0);
    const double i0Beta = besselI0(beta);
    for (int n = -m; n <= m; ++n) {
        double ideal = n == 0 ? 1.0 : 0.0;
        for (const GainPiece& piece : fir.m_pieces) {
            if (piece.gain == 1) continue;
            const double share =
                n == 0 ? 2 * (piece.highHz - piece.lowHz) / fps
                       : (std::sin(2 * M_PI * piece.highHz * n / fps) - std::sin(2 * M_PI * piece.lowHz * n / fps)) /
                             (M_PI * n);
            ideal += (piece.gain - 1) * share;
        }
        const double r = double(n) / m;
        const double window = besselI0(beta * std::sqrt(std::max(0.0, 1 - r * r))) / i0Beta;
        fir.m_taps[std::size_t(n + m)] = ideal * window;
    }
    return fir;
}

double HearingFir::wantedGain(double hz) const {
    for (const GainPiece& piece : m_pieces)
        if (hz >= piece.lowHz && hz <= piece.highHz) return piece.gain;
    return 1;
}

double HearingFir::responseAt(double hz) const {
    double sum = 0;
    for (int j = 0; j <= 2 * m_half; ++j) sum += m_taps[std::size_t(j)] * std::cos(2 * M_PI * hz * (j - m_half) / m_fps);
    return sum;
}

int HearingFir::transformSize() const {
    int size = 2048;
    while (size < 4 * (2 * m_half + 1)) size *= 2;
    return size;
}

std::int64_t HearingFir::blocksFor(std::size_t length, std::size_t count) const {
    const std::size_t reach = std::min(length, count + std::size_t(m_half));
    return std::int64_t((reach + blockSamples() - 1) / blockSamples());
}

namespace {

// Blocks a (take of them) and b (takeB) as the real and imaginary parts of z,
// with silence after them up to `size`.
VELMORA_VECTOR_CLONES void loadBlocks(const std::int32_t* a, std::size_t takeA, const std::int32_t* b,
                                      std::size_t takeB, std::complex<float>* z, std::size_t size) {
    auto* parts = reinterpret_cast<float*>(z);  // real, imaginary, real, ...
    for (std::size_t i = 0; i < takeA; ++i) parts[2 * i] = float(a[i]);
    for (std::size_t i = takeA; i < size; ++i) parts[2 * i] = 0.0f;
    for (std::size_t i = 0; i < takeB; ++i) parts[2 * i + 1] = float(b[i]);
    for (std::size_t i = takeB; i < size; ++i) parts[2 * i + 1] = 0.0f;
}

VELMORA_VECTOR_CLONES void multiplySpectra(std::complex<float>* s, const std::complex<float>* h, std::size_t size) {
    auto* sp = reinterpret_cast<float*>(s);
    const auto* hp = reinterpret_cast<const float*>(h);
    for (std::size_t k = 0; k < size; ++k) {
        const float re = sp[2 * k] * hp[2 * k] - sp[2 * k + 1] * hp[2 * k + 1];
        const float im = sp[2 * k] * hp[2 * k + 1] + sp[2 * k + 1] * hp[2 * k];
        sp[2 * k] = re;
        sp[2 * k + 1] = im;
    }
}

// The real parts of z added from `a` on, the imaginary parts (when b is
// there) from `b` on.
VELMORA_VECTOR_CLONES void addBlocks(const std::complex<float>* z, std::size_t size, float* a, float* b) {
    const auto* parts = reinterpret_cast<const float*>(z);
    for (std::size_t i = 0; i < size; ++i) a[i] += parts[2 * i];
    if (b != nullptr)
        for (std::size_t i = 0; i < size; ++i) b[i] += parts[2 * i + 1];
}

}  // namespace

bool HearingFir::apply(const std::int32_t* x, std::size_t length, std::size_t count, const Sink& sink,
                       const std::function<bool(std::int64_t)>& progress) const {
    const int size = transformSize();
    const auto n = std::size_t(size);
    const std::size_t block = blockSamples();
    const auto half = std::size_t(m_half);

    // The filter's spectrum, every bin, with the backward transform's factor
    // folded in: made in double precision, kept in single.
    std::vector<std::complex<float>> filter(n);
    {
        const RealFourier fourier(size);
        RealBuffer taps = makeRealBuffer(n);
        SpectrumBuffer spectrum = makeSpectrumBuffer(std::size_t(fourier.bins()));
        std::copy(m_taps.begin(), m_taps.end(), taps.get());
        fourier.forward(taps.get(), spectrum.get());
        for (std::size_t k = 0; k <= n / 2; ++k) filter[k] = std::complex<float>(spectrum[k] / double(size));
        for (std::size_t k = 1; k < n / 2; ++k) filter[n - k] = std::conj(filter[k]);
    }
    const ComplexFourier fourier(size);
    ComplexFloatBuffer time = makeComplexFloatBuffer(n);
    ComplexFloatBuffer spectrum = makeComplexFloatBuffer(n);

    // The convolutions add up in `sums`, which holds outputs from sumsStart
    // on: a pair of blocks from `start` reaches outputs start - M to
    // start + 2 x block + M - 1.
    std::vector<float> sums(2 * block + 2 * half, 0.0f);
    auto sumsStart = -std::int64_t(half);
    std::size_t given = 0;  // outputs given to the sink
    // Outputs up to `end` (within the sums) are final.
    auto give = [&](std::int64_t end) {
        const auto to = std::size_t(std::clamp<std::int64_t>(end, 0, std::int64_t(count)));
        if (to <= given) return;
        sink(sums.data() + (std::int64_t(given) - sumsStart), to - given);
        given = to;
    };

    // Input samples up to count - 1 + M reach an output.
    const std::size_t reach = std::min(length, count + half);
    std::int64_t done = 0;
    for (std::size_t start = 0; start < reach; start += 2 * block) {
        const std::size_t takeA = std::min(block, reach - start);
        const std::size_t takeB = start + block < reach ? std::min(block, reach - start - block) : 0;
        loadBlocks(x + start, takeA, x + start + takeA, takeB, time.get(), n);
        fourier.forward(time.get(), spectrum.get());
        multiplySpectra(spectrum.get(), filter.data(), n);
        fourier.backward(spectrum.get(), time.get());
        addBlocks(time.get(), n, sums.data(), takeB > 0 ? sums.data() + block : nullptr);
        give(sumsStart + std::int64_t(2 * block));
        // The sums past the pair's blocks stay for the next pair.
        std::copy(sums.begin() + std::ptrdiff_t(2 * block), sums.end(), sums.begin());
        std::fill(sums.end() - std::ptrdiff_t(2 * block), sums.end(), 0.0f);
        sumsStart += std::int64_t(2 * block);
        done += takeB > 0 ? 2 : 1;
        if (progress && !progress(done)) return false;
    }
    // The filter's ringing after the last block, then silence.
    give(sumsStart + std::int64_t(sums.size()));
    std::fill(sums.begin(), sums.end(), 0.0f);
    while (given < count) {
        const std::size_t silent = std::min(sums.size(), count - given);
        sink(sums.data(), silent);
        given += silent;
    }
    return true;
}

bool HearingFir::apply(const std::int32_t* x, std::size_t length, float* y, std::size_t count,
                       const std::function<bool(std::int64_t)>& progress) const {
    std::size_t given = 0;
    return apply(x, length, count, [&](const float* out, std::size_t n) {
        std::copy(out, out + n, y + given);
        given += n;
    }, progress);
}

}  // namespace velmora::audrin
