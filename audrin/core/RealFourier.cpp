#include "audrin/core/RealFourier.h"

#include <fftw3.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <new>
#include <stdexcept>

namespace velmora::audrin {

namespace {

struct FloatPlans {
    fftwf_plan forward = nullptr;
    fftwf_plan backward = nullptr;
};

// One lock for both planners: plans are made rarely, once per size.
std::mutex& plannerMutex() {
    static std::mutex mutex;
    return mutex;
}

// Plans by size, made once and kept for the life of the process (the maps are
// never destroyed, so a thread still running at exit finds its plans).
fftw_plan planFor(int size) {
    static auto* plans = new std::map<int, fftw_plan>;
    std::lock_guard lock(plannerMutex());
    auto it = plans->find(size);
    if (it != plans->end()) return it->second;
    // Planned on aligned scratch buffers: the plans are then run on other
    // buffers of the same alignment (fftw_execute_dft_r2c).
    RealBuffer real = makeRealBuffer(std::size_t(size));
    SpectrumBuffer spectrum = makeSpectrumBuffer(std::size_t(size / 2 + 1));
    auto* complex = reinterpret_cast<fftw_complex*>(spectrum.get());
    fftw_plan made = fftw_plan_dft_r2c_1d(size, real.get(), complex, FFTW_ESTIMATE);
    if (made == nullptr) throw std::runtime_error("FFTW cannot plan a transform");
    plans->emplace(size, made);
    return made;
}

FloatPlans floatPlansFor(int size) {
    static auto* plans = new std::map<int, FloatPlans>;
    std::lock_guard lock(plannerMutex());
    auto it = plans->find(size);
    if (it != plans->end()) return it->second;
    ComplexFloatBuffer in = makeComplexFloatBuffer(std::size_t(size));
    ComplexFloatBuffer out = makeComplexFloatBuffer(std::size_t(size));
    auto* from = reinterpret_cast<fftwf_complex*>(in.get());
    auto* to = reinterpret_cast<fftwf_complex*>(out.get());
    FloatPlans made;
    made.forward = fftwf_plan_dft_1d(size, from, to, FFTW_FORWARD, FFTW_ESTIMATE);
    made.backward = fftwf_plan_dft_1d(size, from, to, FFTW_BACKWARD, FFTW_ESTIMATE);
    if (made.forward == nullptr || made.backward == nullptr) throw std::runtime_error("FFTW cannot plan a transform");
    plans->emplace(size, made);
    return made;
}

}  // namespace

void FftwFree::operator()(void* p) const { fftw_free(p); }
void FftwFloatFree::operator()(void* p) const { fftwf_free(p); }

ComplexFloatBuffer makeComplexFloatBuffer(std::size_t count) {
    auto* p = static_cast<std::complex<float>*>(fftwf_malloc(sizeof(fftwf_complex) * std::max<std::size_t>(count, 1)));
    if (p == nullptr) throw std::bad_alloc();
    std::fill(p, p + count, std::complex<float>());
    return ComplexFloatBuffer(p);
}

RealBuffer makeRealBuffer(std::size_t count) {
    auto* p = static_cast<double*>(fftw_malloc(sizeof(double) * std::max<std::size_t>(count, 1)));
    if (p == nullptr) throw std::bad_alloc();
    std::fill(p, p + count, 0.0);
    return RealBuffer(p);
}

SpectrumBuffer makeSpectrumBuffer(std::size_t count) {
    auto* p = static_cast<std::complex<double>*>(fftw_malloc(sizeof(fftw_complex) * std::max<std::size_t>(count, 1)));
    if (p == nullptr) throw std::bad_alloc();
    std::fill(p, p + count, std::complex<double>());
    return SpectrumBuffer(p);
}

RealFourier::RealFourier(int size) : m_size(size) {
    if (size < 2 || size % 2 != 0) throw std::invalid_argument("RealFourier: the size must be even and at least 2");
    m_forward = planFor(size);
}

void RealFourier::forward(const double* in, std::complex<double>* out) const {
    // An r2c plan does not change its input.
    fftw_execute_dft_r2c(static_cast<fftw_plan>(m_forward), const_cast<double*>(in),
                         reinterpret_cast<fftw_complex*>(out));
}

ComplexFourier::ComplexFourier(int size) : m_size(size) {
    if (size < 2 || size % 2 != 0) throw std::invalid_argument("ComplexFourier: the size must be even and at least 2");
    FloatPlans plans = floatPlansFor(size);
    m_forward = plans.forward;
    m_backward = plans.backward;
}

void ComplexFourier::forward(const std::complex<float>* in, std::complex<float>* out) const {
    // An out-of-place complex plan does not change its input.
    fftwf_execute_dft(static_cast<fftwf_plan>(m_forward), reinterpret_cast<fftwf_complex*>(const_cast<std::complex<float>*>(in)),
                      reinterpret_cast<fftwf_complex*>(out));
}

void ComplexFourier::backward(const std::complex<float>* in, std::complex<float>* out) const {
    fftwf_execute_dft(static_cast<fftwf_plan>(m_backward),
                      reinterpret_cast<fftwf_complex*>(const_cast<std::complex<float>*>(in)),
                      reinterpret_cast<fftwf_complex*>(out));
}

}  // namespace velmora::audrin
