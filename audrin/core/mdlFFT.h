#pragma once
// Spectral tools of the hearing simulations: a radix-2 Fourier transform over
// separate real and imaginary arrays (positive exponent forward), band
// attenuation by audiogram level, and smearing of a magnitude spectrum with
// widened auditory-filter shapes.
//
// The plain procedures (RunFourier, AttenuateBand, SmearSpectrum) follow their
// loops literally. The block filter uses the prepared forms below (FourierPlan,
// PreparedBand, SmearingMatrix), which give the same bits faster.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace velmora {
class MessageService;
}

namespace velmora::audrin {

using DoubleArray = std::vector<double>;

bool IsPowerOfTwo(std::int32_t n);
// Position of the lowest set bit of n (n >= 1).
std::uint8_t BitsForSize(std::int32_t n);
std::int32_t ReverseIndexBits(std::int32_t index, std::uint8_t bits);

// Transform of the n complex values (reIn, imIn) into (reOut, imOut), forward
// X(k) = sum x(m) e^(+2 pi i k m / n); the inverse divides by n. A size that is
// not a power of two of at least 2 shows "Error!" through `messages` (when
// given) and leaves the outputs untouched. Arrays must hold at least n values.
void RunFourier(std::int32_t n, const DoubleArray& reIn, const DoubleArray& imIn, DoubleArray& reOut,
                DoubleArray& imOut, bool inverse, MessageService* messages);

// The text RunFourier shows for a size that is not a power of two.
std::string fourierSizeMessage(std::int32_t n);

// 0 when base is 0, else 1 when exponent is 0, else e^(exponent ln base).
double RaisePower(double base, double exponent);

// The amplitude gain of an audiogram level: 1 / the level's factor (the
// factor table of the band attenuation, (10 - level) x 10 dB). Throws
// NumberError for a level that has no factor (above 10, or too deep for 32
// bits); callers skip such a band.
double levelGain(std::int32_t level);

// Bins first..last of a band divided by the level's factor. The bins are
// clipped to the array (bands past its end at low frame rates touch what fits);
// a level whose factor is 0 (above 10) or does not fit 32 bits throws
// NumberError before anything changes, and callers skip that band.
struct PreparedBand {
    std::int32_t first = 0;
    std::int32_t last = -1;  // inclusive; last < first means no bins
    double scale = 1.0;      // 1 / factor

    static PreparedBand make(std::int32_t lowHz, std::int32_t highHz, std::int32_t level, std::int32_t n,
                             std::int32_t framesPerSecond, std::size_t arraySize);
    void apply(DoubleArray& values) const;
};

// Divides the bins of lowHz..highHz by the factor of `level`, in place.
void AttenuateBand(DoubleArray& values, std::int32_t lowHz, std::int32_t highHz, std::int32_t level, std::int32_t n,
                   std::int32_t framesPerSecond);

// Replaces values 0..127 with their smeared version (n = 256 in every use),
// building the weight matrix and multiplying through clsMatrix. b >= 1.
void SmearSpectrum(DoubleArray& values, std::int32_t n, std::int32_t framesPerSecond, std::int16_t b);

// The 129 x 129 smearing weights (only the 128 x 128 block is used), built once
// for (n, frames per second, b) and applied with the same summation order as
// clsMatrix's product.
class SmearingMatrix {
public:
    SmearingMatrix(std::int32_t n, std::int32_t framesPerSecond, std::int16_t b);
    // Weight A(r, c), r and c from 0 to 128.
    double weight(int r, int c) const { return m_a[std::size_t(r) * 129 + c]; }
    // values(0..127), finite (the magnitudes of a block), replaced by A x values.
    void apply(DoubleArray& values) const;

private:
    std::vector<double> m_a;        // row-major 129 x 129
    std::vector<double> m_columns;  // column-major 128 x 128 copy for apply()
    int m_rows = 128;               // rows below this hold every weight outside column 0
};

// SmearingMatrix objects by (n, frames per second, b), built on first use.
class SmearingCache {
public:
    const SmearingMatrix& get(std::int32_t n, std::int32_t framesPerSecond, std::int16_t b);

private:
    std::map<std::tuple<std::int32_t, std::int32_t, std::int16_t>, std::unique_ptr<SmearingMatrix>> m_cache;
};

// A transform of one size with its bit-reversal table and the rotation factors
// of every stage precomputed by the same recurrence RunFourier uses.
class FourierPlan {
public:
    explicit FourierPlan(std::int32_t n);  // n a power of two >= 2
    std::int32_t size() const { return m_n; }
    void run(const double* reIn, const double* imIn, double* reOut, double* imOut, bool inverse) const;

private:
    std::int32_t m_n;
    std::vector<std::int32_t> m_reverse;
    // Per stage (size 2, 4, ..., n), for forward and inverse: (ar, ai) for m = 0..half-1.
    std::vector<std::vector<double>> m_forwardRe, m_forwardIm, m_inverseRe, m_inverseIm;
};

// The spectral work arrays of one simulation, indices 0 to 256.
struct SpectralWork {
    static constexpr std::size_t Size = 257;
    DoubleArray ReBuf, ImBuf, ReSpec, ImSpec, MagSpec, ReRatio;

    SpectralWork();
    // All six arrays zero, bounds 0..256.
    void reset();
};

}  // namespace velmora::audrin
