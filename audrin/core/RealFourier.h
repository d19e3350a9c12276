#pragma once
// Fourier transforms of one size through FFTW: real-input ones in double
// precision, forward only (real to half spectrum), and complex ones in single
// precision, which take two real signals at once as the real and imaginary
// parts of one.
//
// FFTW's planner is not thread-safe, its execution is: plans are made once per
// size for the whole process under a lock, with FFTW_ESTIMATE so every run
// makes the same plan and gives the same bits, and any thread may then run
// them on its own buffers.

#include <complex>
#include <cstddef>
#include <memory>

namespace velmora::audrin {

// Memory aligned as FFTW's vector code wants it.
struct FftwFree {
    void operator()(void* p) const;
};
struct FftwFloatFree {
    void operator()(void* p) const;
};
using RealBuffer = std::unique_ptr<double[], FftwFree>;
using SpectrumBuffer = std::unique_ptr<std::complex<double>[], FftwFree>;
using ComplexFloatBuffer = std::unique_ptr<std::complex<float>[], FftwFloatFree>;
// `count` values, all zero.
RealBuffer makeRealBuffer(std::size_t count);
SpectrumBuffer makeSpectrumBuffer(std::size_t count);
ComplexFloatBuffer makeComplexFloatBuffer(std::size_t count);

class RealFourier {
public:
    explicit RealFourier(int size);  // size: an even number >= 2
    int size() const { return m_size; }
    int bins() const { return m_size / 2 + 1; }

    // in: size() values; out: bins() values. Both from the make...Buffer
    // functions (aligned); `in` is left as it was.
    void forward(const double* in, std::complex<double>* out) const;

private:
    int m_size;
    void* m_forward;  // fftw_plan
};

// Complex transforms in single precision, neither divided by the size. Two
// real signals a and b go through one as a + ib: the forward transform Z holds
// both spectra, A[k] = (Z[k] + conj Z[N - k]) / 2 and B[k] = (Z[k] -
// conj Z[N - k]) / 2i, and the backward transform of A + iB, with A and B the
// spectra of real signals, gives a in its real parts and b in its imaginary
// parts (times N).
class ComplexFourier {
public:
    explicit ComplexFourier(int size);  // size: an even number >= 2
    int size() const { return m_size; }

    // `in` and `out`: size() values from makeComplexFloatBuffer (aligned), or
    // at a multiple of size() into one; `in` is left as it was.
    void forward(const std::complex<float>* in, std::complex<float>* out) const;
    void backward(const std::complex<float>* in, std::complex<float>* out) const;

private:
    int m_size;
    void* m_forward;  // fftwf_plan
    void* m_backward;
};

}  // namespace velmora::audrin
