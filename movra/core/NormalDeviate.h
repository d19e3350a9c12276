#pragma once
// Standard normal deviates for the hand model and the pointer runs: the polar
// method, keeping the second value of each pair in reserve.

#include <optional>

#include "common/core/UniformSource.h"

namespace velmora::movra {

class NormalDeviate {
public:
    explicit NormalDeviate(UniformSource& source) : m_source(source) {}

    // A draw from N(0, 1). Returns the reserved value when there is one; otherwise
    // draws pairs (reseeding the source from the clock before each of the two
    // uniform draws) until they fall inside the unit circle, reserves one deviate
    // and returns the other.
    double next();

    bool hasReserve() const { return m_reserve.has_value(); }
    // Forgets the reserved value, so the next call draws a fresh pair.
    void clearReserve() { m_reserve.reset(); }

    UniformSource& source() { return m_source; }

private:
    UniformSource& m_source;
    std::optional<double> m_reserve;
};

}  // namespace velmora::movra
