#include "audrin/core/SpectralSmearing.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "audrin/core/VectorClones.h"
#include "common/core/Numbers.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define VELMORA_WIDE_KERNELS 1
#endif

namespace velmora::audrin {

namespace {

// Weights below this share of the filter's centre (-60 dB of power) are left
// out: the roex shapes fall steeply, so each row keeps a band of columns.
constexpr double Negligible = 1e-6;
// apply() feeds its pass this many samples at a time and reports progress after each.
constexpr std::size_t ProgressSamples = 32768;
// The envelope gain is measured over this many hops (two frames) and never
// raises the sound by more than 20 dB.
constexpr int EnvelopeHops = 8;
constexpr double LargestEnvelopeGain = 10;

}  // namespace

int smearingFrameSize(std::int32_t fps) {
    const double ideal = std::log2(std::max(fps, 1) * 256.0 / 44100.0);
    return 1 << std::clamp(int(std::lround(ideal)), 6, 10);
}

SpectralSmearing::SpectralSmearing(std::int32_t fps, std::int16_t b) : m_fps(fps), m_b(b) {
    if (b < 1) throw NumberError("division by zero: smearing factor " + std::to_string(b));
    if (fps <= 0) throw NumberError("division by zero: frames per second is 0");
    m_frame = smearingFrameSize(fps);
    // The square root of a periodic Hann window, for analysis and again for
    // resynthesis: the squared windows of frames a hop apart add up to the
    // same sum at every sample.
    m_window.resize(std::size_t(m_frame));
    for (int j = 0; j < m_frame; ++j) m_window[std::size_t(j)] = std::sin(M_PI * j / m_frame);

    const int n = bins();
    const auto count = static_cast<std::size_t>(n);
    std::vector<int> low(count), high(count);
    std::vector<double> rowSum(count, 0.0);
    for (int r = 0; r < n; ++r) {
        int lo = r, hi = r;
        while (lo > 0 && shape(r, lo - 1) >= Negligible) --lo;
        while (hi < n - 1 && shape(r, hi + 1) >= Negligible) ++hi;
        low[std::size_t(r)] = lo;
        high[std::size_t(r)] = hi;
        for (int c = lo; c <= hi; ++c) rowSum[std::size_t(r)] += shape(r, c);
    }
    // Tiles of TileRows rows over the columns any of them keeps, column by
    // column: the product adds a whole tile's rows at once, in registers.
    for (int r0 = 0; r0 < n; r0 += TileRows) {
        SmearingTile tile;
        tile.firstRow = r0;
        tile.firstColumn = n;
        int lastColumn = 0;
        for (int r = r0; r < std::min(n, r0 + TileRows); ++r) {
            tile.firstColumn = std::min(tile.firstColumn, low[std::size_t(r)]);
            lastColumn = std::max(lastColumn, high[std::size_t(r)]);
        }
        tile.columns = lastColumn - tile.firstColumn + 1;
        tile.offset = m_weights.size();
        for (int c = tile.firstColumn; c <= lastColumn; ++c)
            for (int r = r0; r < r0 + TileRows; ++r) {
                const bool kept = r < n && low[std::size_t(r)] <= c && c <= high[std::size_t(r)];
                m_weights.push_back(kept ? float(shape(r, c) / rowSum[std::size_t(r)]) : 0.0f);
            }
        m_tiles.push_back(tile);
    }
}

double SpectralSmearing::shape(int row, int column) const {
    if (row == column) return 1;
    if (row == 0) return 0;  // 0 Hz has no filter around it
    const double f = double(row) * m_fps / m_frame;
    const double erb = 24.7 * (0.00437 * f + 1);
    const bool below = column < row;
    const double p = 4 * f / ((below ? m_b : m_b + 1) * erb);
    const double g = double(std::abs(column - row)) / row;
    return (1 + p * g) * std::exp(-p * g);
}

double SpectralSmearing::weight(int row, int column) const {
    const SmearingTile& tile = m_tiles[std::size_t(row / TileRows)];
    if (column < tile.firstColumn || column >= tile.firstColumn + tile.columns) return 0;
    return m_weights[tile.offset + std::size_t(column - tile.firstColumn) * TileRows + std::size_t(row % TileRows)];
}

namespace {

// The product for `Frames` spectra (each n values, one after the other), a
// tile at a time; every weight is loaded once for all of them, and each tile's
// sums stay in registers across its columns. Three builds: for any processor
// (two vectors of eight rows, multiply then add), and with fused multiply-add
// on 256-bit and on 512-bit vectors (a tile's rows in one register).
using SmearKernel = void (*)(const SmearingTile* tiles, std::size_t tileCount, const float* weights,
                             const float* power, float* smeared, int n, int frames);

using Floats8 = float __attribute__((vector_size(32)));

template <int Frames>
void plainTiles(const SmearingTile* tiles, std::size_t tileCount, const float* weights, const float* power,
                float* smeared, int n) {
    for (std::size_t t = 0; t < tileCount; ++t) {
        const SmearingTile& tile = tiles[t];
        Floats8 low[Frames] = {}, high[Frames] = {};
        const float* w = weights + tile.offset;
        const float* p = power + tile.firstColumn;
        for (int c = 0; c < tile.columns; ++c, w += 16) {
            Floats8 w0, w1;
            std::memcpy(&w0, w, sizeof w0);
            std::memcpy(&w1, w + 8, sizeof w1);
#pragma GCC unroll 8
            for (int f = 0; f < Frames; ++f) {
                low[f] += w0 * p[f * n + c];
                high[f] += w1 * p[f * n + c];
            }
        }
        const auto rows = std::size_t(std::min(16, n - tile.firstRow));
        for (int f = 0; f < Frames; ++f) {
            float sums[16];
            std::memcpy(sums, &low[f], sizeof low[f]);
            std::memcpy(sums + 8, &high[f], sizeof high[f]);
            std::memcpy(smeared + f * n + tile.firstRow, sums, rows * sizeof(float));
        }
    }
}

void plainKernel(const SmearingTile* tiles, std::size_t tileCount, const float* weights, const float* power,
                 float* smeared, int n, int frames) {
    for (; frames >= 4; frames -= 4, power += 4 * n, smeared += 4 * n)
        plainTiles<4>(tiles, tileCount, weights, power, smeared, n);
    if (frames == 3) plainTiles<3>(tiles, tileCount, weights, power, smeared, n);
    if (frames == 2) plainTiles<2>(tiles, tileCount, weights, power, smeared, n);
    if (frames == 1) plainTiles<1>(tiles, tileCount, weights, power, smeared, n);
}

#ifdef VELMORA_WIDE_KERNELS
template <int Frames>
__attribute__((target("avx2,fma"))) void avx2Tiles(const SmearingTile* tiles, std::size_t tileCount,
                                                   const float* weights, const float* power, float* smeared, int n) {
    for (std::size_t t = 0; t < tileCount; ++t) {
        const SmearingTile& tile = tiles[t];
        __m256 low[Frames], high[Frames];
        for (int f = 0; f < Frames; ++f) low[f] = high[f] = _mm256_setzero_ps();
        const float* w = weights + tile.offset;
        const float* p = power + tile.firstColumn;
        for (int c = 0; c < tile.columns; ++c, w += 16) {
            const __m256 w0 = _mm256_loadu_ps(w), w1 = _mm256_loadu_ps(w + 8);
#pragma GCC unroll 8
            for (int f = 0; f < Frames; ++f) {
                const __m256 v = _mm256_broadcast_ss(p + f * n + c);
                low[f] = _mm256_fmadd_ps(w0, v, low[f]);
                high[f] = _mm256_fmadd_ps(w1, v, high[f]);
            }
        }
        const auto rows = std::size_t(std::min(16, n - tile.firstRow));
        for (int f = 0; f < Frames; ++f) {
            alignas(32) float sums[16];
            _mm256_store_ps(sums, low[f]);
            _mm256_store_ps(sums + 8, high[f]);
            std::memcpy(smeared + f * n + tile.firstRow, sums, rows * sizeof(float));
        }
    }
}

__attribute__((target("avx2,fma"))) void avx2Kernel(const SmearingTile* tiles, std::size_t tileCount,
                                                    const float* weights, const float* power, float* smeared, int n,
                                                    int frames) {
    // Eight sums of 16 rows fill half the sixteen registers: four frames at a time.
    for (; frames >= 4; frames -= 4, power += 4 * n, smeared += 4 * n)
        avx2Tiles<4>(tiles, tileCount, weights, power, smeared, n);
    if (frames == 3) avx2Tiles<3>(tiles, tileCount, weights, power, smeared, n);
    if (frames == 2) avx2Tiles<2>(tiles, tileCount, weights, power, smeared, n);
    if (frames == 1) avx2Tiles<1>(tiles, tileCount, weights, power, smeared, n);
}

template <int Frames>
__attribute__((target("avx512f"))) void avx512Tiles(const SmearingTile* tiles, std::size_t tileCount,
                                                    const float* weights, const float* power, float* smeared, int n) {
    for (std::size_t t = 0; t < tileCount; ++t) {
        const SmearingTile& tile = tiles[t];
        __m512 sums[Frames];
        for (int f = 0; f < Frames; ++f) sums[f] = _mm512_setzero_ps();
        const float* w = weights + tile.offset;
        const float* p = power + tile.firstColumn;
        for (int c = 0; c < tile.columns; ++c, w += 16) {
            const __m512 wc = _mm512_loadu_ps(w);
#pragma GCC unroll 8
            for (int f = 0; f < Frames; ++f) sums[f] = _mm512_fmadd_ps(wc, _mm512_set1_ps(p[f * n + c]), sums[f]);
        }
        const int rows = std::min(16, n - tile.firstRow);
        const auto kept = __mmask16((1u << rows) - 1);
        for (int f = 0; f < Frames; ++f) _mm512_mask_storeu_ps(smeared + f * n + tile.firstRow, kept, sums[f]);
    }
}

__attribute__((target("avx512f"))) void avx512Kernel(const SmearingTile* tiles, std::size_t tileCount,
                                                     const float* weights, const float* power, float* smeared, int n,
                                                     int frames) {
    for (; frames >= 8; frames -= 8, power += 8 * n, smeared += 8 * n)
        avx512Tiles<8>(tiles, tileCount, weights, power, smeared, n);
    if (frames >= 4) {
        avx512Tiles<4>(tiles, tileCount, weights, power, smeared, n);
        frames -= 4, power += 4 * n, smeared += 4 * n;
    }
    if (frames == 3) avx512Tiles<3>(tiles, tileCount, weights, power, smeared, n);
    if (frames == 2) avx512Tiles<2>(tiles, tileCount, weights, power, smeared, n);
    if (frames == 1) avx512Tiles<1>(tiles, tileCount, weights, power, smeared, n);
}
#endif

SmearKernel processorsKernel() {
#ifdef VELMORA_WIDE_KERNELS
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f")) return avx512Kernel;
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) return avx2Kernel;
#endif
    return plainKernel;
}

}  // namespace

void SpectralSmearing::smearPowers(const float* power, float* smeared, int frames) const {
    static_assert(TileRows == 16, "a tile is 16 rows");
    static const SmearKernel kernel = processorsKernel();
    kernel(m_tiles.data(), m_tiles.size(), m_weights.data(), power, smeared, bins(), frames);
}

void SpectralSmearing::smearPower(const float* power, float* smeared) const { smearPowers(power, smeared, 1); }

std::int64_t SpectralSmearing::framesFor(std::size_t count) const {
    const std::size_t span = count + std::size_t(m_frame - hop());
    return std::int64_t((span + std::size_t(hop()) - 1) / std::size_t(hop()));
}

bool SpectralSmearing::apply(float* x, std::size_t count, const std::function<bool(std::int64_t)>& progress) const {
    // The pass gives each output sample back only once every frame that reads
    // its place in x has been fed, so the output can go straight into x.
    std::size_t written = 0;
    SmearingPass pass(*this, count, [&](const float* y, std::size_t n) {
        std::copy(y, y + n, x + written);
        written += n;
    });
    for (std::size_t at = 0; at < count; at += ProgressSamples) {
        pass.feed(x + at, std::min(ProgressSamples, count - at));
        if (progress && !progress(pass.framesDone())) return false;
    }
    pass.finish();
    return !progress || progress(pass.framesDone());
}

namespace {

// Two frames a and b (b may be absent: silent), windowed, as a + ib.
VELMORA_VECTOR_CLONES void windowPair(const float* a, const float* b, const float* window, std::complex<float>* z,
                                      int size) {
    auto* parts = reinterpret_cast<float*>(z);  // real, imaginary, real, ...
    for (int j = 0; j < size; ++j) {
        parts[2 * j] = a[j] * window[j];
        parts[2 * j + 1] = b != nullptr ? b[j] * window[j] : 0.0f;
    }
}

// The spectra of a and b (bins 0..size/2) out of the transform z of a + ib,
// and the power of each bin.
VELMORA_VECTOR_CLONES void splitPair(const std::complex<float>* z, int size, std::complex<float>* a,
                                     std::complex<float>* b, float* powerA, float* powerB) {
    for (int k = 0; k <= size / 2; ++k) {
        const std::complex<float> here = z[k], mirror = z[(size - k) % size];
        const float ar = 0.5f * (here.real() + mirror.real()), ai = 0.5f * (here.imag() - mirror.imag());
        const float br = 0.5f * (here.imag() + mirror.imag()), bi = 0.5f * (mirror.real() - here.real());
        a[k] = {ar, ai};
        b[k] = {br, bi};
        powerA[k] = ar * ar + ai * ai;
        powerB[k] = br * br + bi * bi;
    }
}

// The spectrum of a + ib out of the spectra of the real frames a and b (bins
// 0..size/2, each with zero imaginary parts at 0 and size/2).
VELMORA_VECTOR_CLONES void joinPair(const std::complex<float>* a, const std::complex<float>* b, int size,
                                    std::complex<float>* z) {
    for (int k = 0; k <= size / 2; ++k)
        z[k] = {a[k].real() - b[k].imag(), a[k].imag() + b[k].real()};
    for (int k = 1; k < size / 2; ++k)
        z[size - k] = {a[k].real() + b[k].imag(), b[k].real() - a[k].imag()};
}

// Power counted once at 0 Hz and half the rate, twice elsewhere.
double framePower(const float* p, int n) {
    Floats8 sums{};
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        Floats8 v;
        std::memcpy(&v, p + i, sizeof v);
        sums += v;
    }
    double sum = 0;
    for (int j = 0; j < 8; ++j) sum += sums[j];
    for (; i < n; ++i) sum += p[i];
    return 2 * sum - p[0] - p[n - 1];
}

// The frame's spectrum with each bin's power replaced by its smeared power
// (times `keep`) and its phase kept; a bin that had no power gets phase 0. A
// bin with no power divides by 1 and gets a gain of 0, so the loops have no
// branch and run on whole vectors.
VELMORA_VECTOR_CLONES void smearSpectrum(const float* __restrict power, const float* __restrict smeared, float keep,
                                         float* __restrict gain, std::complex<float>* spectrum, int n) {
    for (int i = 0; i < n; ++i) gain[i] = smeared[i] * keep / (power[i] + float(power[i] == 0));
    for (int i = 0; i < n; ++i) gain[i] = std::sqrt(gain[i]);
    for (int i = 0; i < n; ++i) gain[i] *= float(power[i] > 0);
    auto* parts = reinterpret_cast<float*>(spectrum);  // real, imaginary, real, ...
    int unphased = 0;
    for (int i = 0; i < n; ++i) unphased += power[i] == 0;
    for (int i = 0; i < n; ++i) {
        parts[2 * i] *= gain[i];
        parts[2 * i + 1] *= gain[i];
    }
    if (unphased > 0)
        for (int i = 0; i < n; ++i)
            if (power[i] == 0) spectrum[i] = std::sqrt(smeared[i] * keep);
}

// The real parts of z, weighted, added from `a` on and the imaginary parts
// from `b` on (b may overlap a, or be absent).
VELMORA_VECTOR_CLONES void addPair(const std::complex<float>* z, const float* synthesis, float* a, float* b,
                                   int size) {
    const auto* parts = reinterpret_cast<const float*>(z);
    for (int j = 0; j < size; ++j) a[j] += parts[2 * j] * synthesis[j];
    if (b != nullptr)
        for (int j = 0; j < size; ++j) b[j] += parts[2 * j + 1] * synthesis[j];
}

}  // namespace

SmearingPass::SmearingPass(const SpectralSmearing& smearing, std::size_t count, Sink sink)
    : m_smearing(smearing),
      m_fourier(smearing.frameSize()),
      m_count(count),
      m_hops((count + std::size_t(smearing.hop()) - 1) / std::size_t(smearing.hop())),
      m_sink(std::move(sink)),
      m_size(smearing.frameSize()),
      m_step(smearing.hop()),
      m_bins(smearing.bins()) {
    const auto size = std::size_t(m_size), step = std::size_t(m_step), bins = std::size_t(m_bins);
    m_framesInAll = smearing.framesFor(count);
    // The squared windows of the frames over a sample add up to the same sum
    // at every sample (2 for frames a quarter of a frame apart), which the
    // resynthesis divides out together with the transform's factor.
    const std::vector<double>& window = smearing.window();
    double overlap = 0;
    for (std::size_t j = 0; j < size; j += step) overlap += window[j] * window[j];
    m_analysis.resize(size);
    m_synthesis.resize(size);
    for (std::size_t j = 0; j < size; ++j) {
        m_analysis[j] = float(window[j]);
        m_synthesis[j] = float(window[j] / (overlap * m_size));
    }
    // Within a hop the envelope gain is here + towardsBefore[k] (before - here)
    // + towardsAfter[k] (after - here), k the place in the hop: straight lines
    // between the hops' centres.
    const double centre = (m_step - 1) / 2.0;
    m_towardsBefore.assign(step, 0.0f);
    m_towardsAfter.assign(step, 0.0f);
    for (int k = 0; k < m_step; ++k)
        (k < centre ? m_towardsBefore : m_towardsAfter)[std::size_t(k)] = float(std::abs(k - centre) / m_step);

    // The first frames start before the sound, on silence.
    m_inputStart = -std::int64_t(size - step);
    m_input.assign(size - step, 0.0f);
    m_pendingStart = m_inputStart;
    m_time = makeComplexFloatBuffer(size * BatchFrames / 2);
    m_mixed = makeComplexFloatBuffer(size * BatchFrames / 2);
    m_spectra.resize(bins * BatchFrames);
    m_power.resize(bins * BatchFrames);
    m_smeared.resize(bins * BatchFrames);
    m_gain.resize(bins);
    m_before.resize(BatchFrames);
    m_pending.assign(size + step * (BatchFrames - 1), 0.0f);
    m_inSum.reserve(m_hops + 1);
    m_outSum.reserve(m_hops + 1);
    m_inSum.push_back(0);
    m_outSum.push_back(0);
}

void SmearingPass::feed(const float* x, std::size_t n) {
    n = std::min(n, m_count - m_fed);
    m_input.insert(m_input.end(), x, x + n);
    m_fed += n;
    // Frames whose samples are all here, a whole batch at a time.
    const std::int64_t inputEnd = m_inputStart + std::int64_t(m_input.size());
    for (;;) {
        const std::int64_t ready = inputEnd - m_pendingStart - m_size;
        const std::int64_t frames = ready < 0 ? 0 : std::min(ready / m_step + 1, m_framesInAll - m_framesDone);
        if (frames < BatchFrames) break;
        runFrames(BatchFrames);
    }
    // Only the samples of frames still to come are kept.
    m_input.erase(m_input.begin(), m_input.begin() + (m_pendingStart - m_inputStart));
    m_inputStart = m_pendingStart;
}

void SmearingPass::finish() {
    // Silence after the sound, up to the end of its last frame.
    const std::int64_t lastEnd = m_pendingStart + (m_framesInAll - m_framesDone - 1) * m_step + m_size;
    const std::int64_t inputEnd = m_inputStart + std::int64_t(m_input.size());
    if (lastEnd > inputEnd) m_input.resize(m_input.size() + std::size_t(lastEnd - inputEnd), 0.0f);
    while (m_framesDone < m_framesInAll) runFrames(int(std::min<std::int64_t>(BatchFrames, m_framesInAll - m_framesDone)));
    emitHops(true);
}

void SmearingPass::runFrames(int frames) {
    const int size = m_size, step = m_step, n = m_bins;
    const std::int64_t first = m_pendingStart;  // where the batch's first frame starts
    const float* in = m_input.data() + (first - m_inputStart);

    // The power of each hop going in, taken from the frame that starts on it.
    for (int f = 0; f < frames; ++f) {
        if (first + std::int64_t(f) * step < 0) continue;
        double hopPower = 0;
        for (int j = 0; j < step; ++j) hopPower += double(in[f * step + j]) * in[f * step + j];
        m_inSum.push_back(m_inSum.back() + hopPower);
    }

    // Analysis, two frames through each transform.
    for (int f = 0; f < frames; f += 2) {
        const float* a = in + f * step;
        const float* b = f + 1 < frames ? a + step : nullptr;
        std::complex<float>* time = m_time.get() + std::size_t(f / 2) * std::size_t(size);
        std::complex<float>* mixed = m_mixed.get() + std::size_t(f / 2) * std::size_t(size);
        windowPair(a, b, m_analysis.data(), time, size);
        m_fourier.forward(time, mixed);
        const std::size_t at = std::size_t(f) * std::size_t(n);
        splitPair(mixed, size, &m_spectra[at], &m_spectra[at + std::size_t(n)], &m_power[at], &m_power[at + std::size_t(n)]);
        m_before[std::size_t(f)] = framePower(&m_power[at], n);
        m_before[std::size_t(f) + 1] = framePower(&m_power[at + std::size_t(n)], n);
    }

    m_smearing.smearPowers(m_power.data(), m_smeared.data(), frames);

    // Each frame keeps its power: smearing moves it between frequencies.
    for (int f = 0; f < frames; ++f) {
        const std::size_t at = std::size_t(f) * std::size_t(n);
        const double before = m_before[std::size_t(f)];
        if (before <= 0) {
            std::fill_n(&m_spectra[at], n, std::complex<float>());
            continue;
        }
        const double after = framePower(&m_smeared[at], n);
        const float keep = float(after > 0 ? before / after : 1.0);
        smearSpectrum(&m_power[at], &m_smeared[at], keep, m_gain.data(), &m_spectra[at], n);
    }

    // Resynthesis, two frames through each transform, added up in m_pending.
    for (int f = 0; f < frames; f += 2) {
        const bool second = f + 1 < frames;
        if (m_before[std::size_t(f)] <= 0 && (!second || m_before[std::size_t(f) + 1] <= 0)) continue;
        std::complex<float>* time = m_time.get() + std::size_t(f / 2) * std::size_t(size);
        std::complex<float>* mixed = m_mixed.get() + std::size_t(f / 2) * std::size_t(size);
        const std::size_t at = std::size_t(f) * std::size_t(n);
        joinPair(&m_spectra[at], &m_spectra[at + std::size_t(n)], size, mixed);
        m_fourier.backward(mixed, time);
        float* a = m_pending.data() + std::size_t(f) * std::size_t(step);
        addPair(time, m_synthesis.data(), a, second ? a + step : nullptr, size);
    }

    // The hops the batch's frames start on are final: no later frame reaches them.
    const std::int64_t finalEnd = first + std::int64_t(frames) * step;
    const std::int64_t from = std::max<std::int64_t>(first, 0), to = std::min<std::int64_t>(finalEnd, std::int64_t(m_count));
    if (from < to) takeFinal(m_pending.data() + (from - first), std::size_t(to - from));
    const std::size_t done = std::size_t(frames) * std::size_t(step);
    std::copy(m_pending.begin() + std::ptrdiff_t(done), m_pending.end(), m_pending.begin());
    std::fill(m_pending.end() - std::ptrdiff_t(done), m_pending.end(), 0.0f);
    m_pendingStart = finalEnd;
    m_framesDone += frames;
    emitHops(false);
}

void SmearingPass::takeFinal(const float* y, std::size_t n) {
    const std::size_t start = m_heldStart + m_held.size();  // the sound index of y[0]
    m_held.insert(m_held.end(), y, y + n);
    const auto step = std::size_t(m_step);
    for (std::size_t i = 0; i < n;) {
        const std::size_t at = start + i;
        const std::size_t hopEnd = std::min((at / step + 1) * step, m_count);
        const std::size_t take = std::min(n - i, hopEnd - at);
        for (std::size_t j = 0; j < take; ++j) m_openHopPower += double(y[i + j]) * y[i + j];
        i += take;
        if (start + i == hopEnd) {
            m_outSum.push_back(m_outSum.back() + m_openHopPower);
            m_openHopPower = 0;
        }
    }
}

double SmearingPass::hopGain(std::size_t hop) const {
    // Over EnvelopeHops hops around the hop: the square root of the ratio of
    // the power that went in and the power the resynthesis gave.
    const std::size_t from = hop >= EnvelopeHops / 2 ? hop - EnvelopeHops / 2 : 0;
    const std::size_t to = std::min(m_hops, hop + EnvelopeHops / 2);
    const double in = m_inSum[to] - m_inSum[from], out = m_outSum[to] - m_outSum[from];
    return out > 0 ? std::min(std::sqrt(in / out), LargestEnvelopeGain) : 1.0;
}

void SmearingPass::emitHops(bool atEnd) {
    // Rebuilding with the original phases loses power where neighbouring
    // frames disagree (a steady tone's spread power mostly cancels): the
    // envelope gives it back, up to the power that went in. A hop's gain moves
    // towards its neighbours', whose sums reach EnvelopeHops / 2 + 1 hops ahead.
    const auto step = std::size_t(m_step);
    const std::size_t known = m_outSum.size() - 1;  // hops whose output power is known
    const std::size_t first = m_heldStart / step;
    std::size_t hop = first;
    for (; hop < m_hops && (atEnd || hop + EnvelopeHops / 2 + 1 <= known); ++hop) {
        const double here = hopGain(hop);
        const auto before = float((hop > 0 ? hopGain(hop - 1) : here) - here);
        const auto after = float((hop + 1 < m_hops ? hopGain(hop + 1) : here) - here);
        float* y = m_held.data() + (hop - first) * step;
        const std::size_t n = std::min(step, m_count - hop * step);
        const auto centre = float(here);
        for (std::size_t k = 0; k < n; ++k) y[k] *= centre + m_towardsBefore[k] * before + m_towardsAfter[k] * after;
    }
    const std::size_t n = std::min((hop - first) * step, m_count - m_heldStart);
    if (n == 0) return;
    m_sink(m_held.data(), n);
    m_held.erase(m_held.begin(), m_held.begin() + std::ptrdiff_t(n));
    m_heldStart += n;
}

}  // namespace velmora::audrin
