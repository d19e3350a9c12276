/*
 * Radix-2 Fourier transform, band attenuation and spectral smearing for the hearing filters.
 * RunFourier reorders its input by bit-reversed index and then doubles the butterfly block size
 * stage by stage, stepping each stage's rotation by a sine recurrence. FourierPlan does the same
 * steps but computes the reversed indices and every stage's rotations once, with the same
 * recurrence. PreparedBand turns a frequency range and a level into bin bounds and a gain.
 * Smearing multiplies 128 spectrum values by a 129 x 129 weight grid, either through clsMatrix on
 * each call or through a SmearingMatrix that SmearingCache builds once for each (n, rate, b).
 */
#include "audrin/core/mdlFFT.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "audrin/core/VectorClones.h"
#include "common/core/Dialogs.h"
#include "common/core/Numbers.h"
#include "common/core/clsMatrix.h"

namespace velmora::audrin {

namespace {

constexpr double AngleNumerator = 6.28318530717958;

// The rotation (ar, ai) for m = 0..half-1 of one stage, by the recurrence of
// the transform (not by cos/sin of each angle, which would round differently).
void stageRotations(double numerator, std::int32_t size, std::int32_t half, double* re, double* im) {
    // alpha is 1 - cos(delta), written as 2 sin^2(delta / 2), and beta is sin(delta). Each step
    // therefore rotates (ar, ai) by delta, starting from angle 0.
    double delta = numerator / size;
    double s = std::sin(delta / 2);
    double alpha = 2 * (s * s);
    double beta = std::sin(delta);
    double ar = 1, ai = 0;
    for (std::int32_t m = 0; m < half; ++m) {
        re[m] = ar;
        im[m] = ai;
        // The new ar is kept aside because the ai update still needs the old ar.
        double nextAr = ar - (alpha * ar + beta * ai);
        ai = ai - (alpha * ai - beta * ar);
        ar = nextAr;
    }
}

}  // namespace

// n & (n - 1) clears the lowest set bit, leaving 0 only for a single bit: 8 & 7 = 0 but 6 & 5 = 4.
// Values below 2, including 1, are refused.
bool IsPowerOfTwo(std::int32_t n) { return n >= 2 && (n & (n - 1)) == 0; }

// Returns the position of the lowest set bit, which is log2(n) for a power of two (512 gives 9).
// It returns 0 when no bit is set.
std::uint8_t BitsForSize(std::int32_t n) {
    for (std::uint8_t i = 0; i < 31; ++i)
        if (n & (std::int32_t(1) << i)) return i;
    return 0;
}

// Moves the low bits of index into r in reverse order: index 1 with 3 bits becomes 4 (001 to 100),
// and 6 becomes 3.
std::int32_t ReverseIndexBits(std::int32_t index, std::uint8_t bits) {
    std::int32_t r = 0;
    for (std::uint8_t i = 0; i < bits; ++i) {
        r = (r * 2) | (index & 1);
        index /= 2;
    }
    return r;
}

std::string fourierSizeMessage(std::int32_t n) {
    return "Error in procedure Fourier:\r\n NumSamples is " + std::to_string(n) +
           ", which is not a positive integer power of two.";
}

void RunFourier(std::int32_t n, const DoubleArray& reIn, const DoubleArray& imIn, DoubleArray& reOut,
                DoubleArray& imOut, bool inverse, MessageService* messages) {
    // A bad size only shows a message when a service is given, then returns without touching the
    // outputs.
    if (n <= 1 || !IsPowerOfTwo(n)) {
        if (messages != nullptr) messages->showMessage(fourierSizeMessage(n), "Error!");
        return;
    }
    const std::size_t size = std::size_t(n);
    if (reIn.size() < size || imIn.size() < size || reOut.size() < size || imOut.size() < size)
        throw std::out_of_range("RunFourier: arrays shorter than the transform size");
    // Inputs that are also outputs are read before they are overwritten.
    const DoubleArray re = reIn, im = imIn;

    // Writing each input to its bit-reversed slot lets the butterflies below work in place in
    // natural order.
    std::uint8_t bits = BitsForSize(n);
    for (std::int32_t i = 0; i < n; ++i) {
        std::int32_t j = ReverseIndexBits(i, bits);
        reOut[std::size_t(j)] = re[std::size_t(i)];
        imOut[std::size_t(j)] = im[std::size_t(i)];
    }
    const double numerator = inverse ? -AngleNumerator : AngleNumerator;
    std::int32_t half = 1;
    // half is the previous block size, so blocks of 2, 4, 8 ... pair elements 1, 2, 4 ... apart,
    // and log2(n) stages cover the whole array.
    for (std::int32_t blockSize = 2; blockSize <= n; blockSize *= 2) {
        double delta = numerator / blockSize;
        double s = std::sin(delta / 2);
        double alpha = 2 * (s * s);
        double beta = std::sin(delta);
        for (std::int32_t start = 0; start < n; start += blockSize) {
            // The rotation restarts at angle 0 for every block and advances one delta per m.
            double ar = 1, ai = 0;
            for (std::int32_t m = 0; m < half; ++m) {
                std::size_t j = std::size_t(start + m), k = j + std::size_t(half);
                double tr = ar * reOut[k] - ai * imOut[k];
                double ti = ar * imOut[k] + ai * reOut[k];
                // k is written first from the old j values, then j is updated; this order gives j
                // + t and j - t without a temporary.
                reOut[k] = reOut[j] - tr;
                imOut[k] = imOut[j] - ti;
                reOut[j] = reOut[j] + tr;
                imOut[j] = imOut[j] + ti;
                double nextAr = ar - (alpha * ar + beta * ai);
                ai = ai - (alpha * ai - beta * ar);
                ar = nextAr;
            }
        }
        half = blockSize;
    }
    // Only the inverse divides by n, so a forward transform followed by an inverse one returns the
    // input, up to rounding.
    if (inverse) {
        for (std::size_t i = 0; i < size; ++i) {
            reOut[i] = reOut[i] / n;
            imOut[i] = imOut[i] / n;
        }
    }
}

double RaisePower(double base, double exponent) {
    // A zero base gives 0 even with a zero exponent, since it is tested first.
    if (base == 0) return 0;
    if (exponent == 0) return 1;
    return exponential(exponent * naturalLog(base));
}

double levelGain(std::int32_t level) {
    // The factor is 10 to the power (5 - level / 2) as an integer: level 0 gives 100000 (gain
    // 0.00001), level 6 gives 100 and level 10 gives 1 (no change).
    const std::int32_t factor = toInt32(RaisePower(10, 5 - 0.5 * level));
    if (factor == 0) throw NumberError("division by zero: attenuation level " + std::to_string(level) + " above 10");
    return 1.0 / factor;
}

PreparedBand PreparedBand::make(std::int32_t lowHz, std::int32_t highHz, std::int32_t level, std::int32_t n,
                                std::int32_t framesPerSecond, std::size_t arraySize) {
    PreparedBand band;
    band.scale = levelGain(level);
    // A frequency maps to bin Hz x 2n / rate: 1000 Hz with n = 256 at 44100 frames per second
    // gives 11.61, which rounds to bin 12.
    double first = roundHalfEven(divide(double(lowHz) * 2 * n, framesPerSecond));
    double last = roundHalfEven(divide(double(highHz) * 2 * n, framesPerSecond));
    // Bins beyond the array (high bands at low frame rates) are dropped.
    double top = double(arraySize) - 1;
    // A band above the array gets first = size, and one below it gets last = -1, so first > last
    // and apply changes nothing.
    band.first = std::int32_t(std::clamp(first, 0.0, top + 1));
    band.last = std::int32_t(std::clamp(last, -1.0, top));
    return band;
}

void PreparedBand::apply(DoubleArray& values) const {
    // Also bounded by the array actually passed, which can be shorter than the arraySize given to
    // make.
    std::int32_t end = std::min<std::int32_t>(last, std::int32_t(values.size()) - 1);
    for (std::int32_t i = first; i <= end; ++i) values[std::size_t(i)] = scale * values[std::size_t(i)];
}

void AttenuateBand(DoubleArray& values, std::int32_t lowHz, std::int32_t highHz, std::int32_t level, std::int32_t n,
                   std::int32_t framesPerSecond) {
    PreparedBand::make(lowHz, highHz, level, n, framesPerSecond, values.size()).apply(values);
}

namespace {

// The weights A(0..128, 0..128) of the smearing, row-major.
std::vector<double> smearingWeights(std::int32_t n, std::int32_t framesPerSecond, std::int16_t b) {
    // Rows and columns 0 to 127 start at 1, while row and column 128 start at 0. Rows 2 to n/2 are
    // then replaced around their diagonal, and any other rows up to 110 keep their ones.
    std::vector<double> a(129 * 129, 0.0);
    auto at = [&a](int r, int c) -> double& { return a[std::size_t(r) * 129 + c]; };
    for (int r = 0; r <= 127; ++r)
        for (int c = 0; c <= 127; ++c) at(r, c) = 1;
    for (int i = 2; i <= n / 2; ++i) {
        // f is the frequency of bin i - 1. pL and pU set how fast weights fall away below and
        // above the diagonal as the bandwidth changes with f and b.
        double f = double(i - 1) * framesPerSecond / n;
        double erb = 24.7 * (0.00437 * f + 1);
        double pL = divide(4 * f, b * erb);
        double pU = divide(4 * f, (b + 1) * erb);
        for (int k = 1; k <= i - 1; ++k) {
            // g is the distance from the diagonal relative to i - 1. Each weight is (1 + p g)
            // e^(-p g), which is 1 at g = 0 and falls towards 0.
            double g = double(k) / (i - 1);
            if (i - k >= 0 && i - k <= 128) at(i, i - k) = (1 + pL * g) * std::exp(-pL * g);
        }
        for (int k = 1; k <= 128 - i; ++k) {
            double g = double(k) / (i - 1);
            at(i, i + k) = (1 + pU * g) * std::exp(-pU * g);
        }
    }
    // Rows 111 to 128 keep only column 0, and those rows pass on only the first value.
    for (int r = 111; r <= 128; ++r)
        for (int c = 1; c <= 128; ++c) at(r, c) = 0;
    return a;
}

}  // namespace

void SmearSpectrum(DoubleArray& values, std::int32_t n, std::int32_t framesPerSecond, std::int16_t b) {
    // Refuses n above 256, since rows past 128 do not exist, and arrays shorter than the 128
    // values the product covers.
    if (n / 2 > 128) throw std::out_of_range("SmearSpectrum: the weights hold 129 rows");
    if (values.size() < 128) throw std::out_of_range("SmearSpectrum: fewer than 128 values");
    std::vector<double> weights = smearingWeights(n, framesPerSecond, b);
    Grid a(129, 129);
    for (int r = 0; r <= 128; ++r)
        for (int c = 0; c <= 128; ++c) a(r, c) = weights[std::size_t(r) * 129 + c];
    clsMatrix matrix;
    matrix.SetArrayA(a, 127, 127);
    matrix.SetArrayB(values, 127, 0);
    clsMatrix::Vector result;
    matrix.Multiplication(result);
    // Only the first 128 values are overwritten; any longer tail is left as it was.
    for (std::size_t r = 0; r < 128 && r < result.size(); ++r) values[r] = result[r];
}

SmearingMatrix::SmearingMatrix(std::int32_t n, std::int32_t framesPerSecond, std::int16_t b)
    : m_a(smearingWeights(n, framesPerSecond, b)), m_columns(128 * 128) {
    if (n / 2 > 128) throw std::out_of_range("SmearingMatrix: the weights hold 129 rows");
    for (int c = 0; c < 128; ++c)
        for (int r = 0; r < 128; ++r) m_columns[std::size_t(c) * 128 + r] = m_a[std::size_t(r) * 129 + c];
    // Rows 111 to 127 keep only column 0: beyond the last row with another
    // weight, the other columns add only exact zeros and can be left out.
    m_rows = 0;
    // m_rows ends one past the last row with a non-zero weight outside column 0. Since
    // smearingWeights clears columns 1 and up from row 111, it is at most 111.
    for (int r = 0; r < 128; ++r)
        for (int c = 1; c < 128; ++c)
            if (m_columns[std::size_t(c) * 128 + r] != 0) m_rows = r + 1;
}

VELMORA_VECTOR_CLONES void SmearingMatrix::apply(DoubleArray& values) const {
    if (values.size() < 128) throw std::out_of_range("SmearingMatrix: fewer than 128 values");
    // Every row sums its products from 0 in column order, as the matrix class
    // does; the loop runs across rows so that the rows proceed side by side.
    // (0 x a finite value added to a sum changes nothing, so the skipped
    // zeros of the other columns leave the sums as the full product has them.)
    alignas(64) double sum[128] = {};
    const double* column = m_columns.data();
    const double v0 = values[0];
    // Column 0 goes to all 128 rows first, so rows at or past m_rows still get their column-0
    // product.
    for (int r = 0; r < 128; ++r) sum[r] += column[r] * v0;
    column += 128;
    const int rows = m_rows;
    for (int c = 1; c < 128; ++c, column += 128) {
        const double v = values[std::size_t(c)];
        for (int r = 0; r < rows; ++r) sum[r] += column[r] * v;
    }
    // Overwrites the first 128 values, as SmearSpectrum does.
    std::copy(sum, sum + 128, values.begin());
}

const SmearingMatrix& SmearingCache::get(std::int32_t n, std::int32_t framesPerSecond, std::int16_t b) {
    auto key = std::make_tuple(n, framesPerSecond, b);
    auto it = m_cache.find(key);
    // A missing key builds its matrix once; later calls with the same n, rate and b return the
    // same object, held by its own pointer.
    if (it == m_cache.end()) it = m_cache.emplace(key, std::make_unique<SmearingMatrix>(n, framesPerSecond, b)).first;
    return *it->second;
}

FourierPlan::FourierPlan(std::int32_t n) : m_n(n) {
    // Unlike RunFourier, a bad size throws here rather than showing a message.
    if (!IsPowerOfTwo(n)) throw std::invalid_argument(fourierSizeMessage(n));
    std::uint8_t bits = BitsForSize(n);
    m_reverse.resize(std::size_t(n));
    for (std::int32_t i = 0; i < n; ++i) m_reverse[std::size_t(i)] = ReverseIndexBits(i, bits);
    // Stage s holds half = 2^s rotations in each direction. For n = 512 that is 9 stages with 1 +
    // 2 + ... + 256 = 511 entries each.
    for (std::int32_t size = 2, half = 1; size <= n; half = size, size *= 2) {
        m_forwardRe.emplace_back(std::size_t(half));
        m_forwardIm.emplace_back(std::size_t(half));
        m_inverseRe.emplace_back(std::size_t(half));
        m_inverseIm.emplace_back(std::size_t(half));
        stageRotations(AngleNumerator, size, half, m_forwardRe.back().data(), m_forwardIm.back().data());
        stageRotations(-AngleNumerator, size, half, m_inverseRe.back().data(), m_inverseIm.back().data());
    }
}

namespace {

// One group of butterflies: the halves j and k = j + half never overlap, which
// lets the compiler work on several m at once.
inline void butterflies(double* __restrict rj, double* __restrict ij, double* __restrict rk, double* __restrict ik,
                        const double* __restrict wr, const double* __restrict wi, std::int32_t half) {
    // This is the same butterfly as RunFourier, with the rotation read from the table instead of
    // stepped.
    for (std::int32_t m = 0; m < half; ++m) {
        const double ar = wr[m], ai = wi[m];
        const double tr = ar * rk[m] - ai * ik[m];
        const double ti = ar * ik[m] + ai * rk[m];
        rk[m] = rj[m] - tr;
        ik[m] = ij[m] - ti;
        rj[m] = rj[m] + tr;
        ij[m] = ij[m] + ti;
    }
}

}  // namespace

VELMORA_VECTOR_CLONES void FourierPlan::run(const double* reIn, const double* imIn, double* reOut, double* imOut, bool inverse) const {
    const std::int32_t n = m_n;
    // The inputs are read while the outputs are filled in permuted order, so in and out must be
    // separate buffers, as Spectrogram provides.
    for (std::int32_t i = 0; i < n; ++i) {
        std::int32_t j = m_reverse[std::size_t(i)];
        reOut[j] = reIn[i];
        imOut[j] = imIn[i];
    }
    const auto& rotRe = inverse ? m_inverseRe : m_forwardRe;
    const auto& rotIm = inverse ? m_inverseIm : m_forwardIm;
    std::size_t stage = 0;
    // stage indexes the rotation table that belongs to this block size.
    for (std::int32_t size = 2, half = 1; size <= n; half = size, size *= 2, ++stage) {
        const double* wr = rotRe[stage].data();
        const double* wi = rotIm[stage].data();
        for (std::int32_t start = 0; start < n; start += size)
            butterflies(reOut + start, imOut + start, reOut + start + half, imOut + start + half, wr, wi, half);
    }
    if (inverse) {
        for (std::int32_t i = 0; i < n; ++i) {
            reOut[i] = reOut[i] / n;
            imOut[i] = imOut[i] / n;
        }
    }
}

SpectralWork::SpectralWork() { reset(); }

void SpectralWork::reset() {
    // Each of the six work arrays is refilled with Size zeros, which also restores its length.
    for (DoubleArray* a : {&ReBuf, &ImBuf, &ReSpec, &ImSpec, &MagSpec, &ReRatio}) a->assign(Size, 0.0);
}

}  // namespace velmora::audrin
