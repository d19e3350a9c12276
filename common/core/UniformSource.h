#pragma once
// The program's uniform random source: single-precision numbers in [0, 1).

#include <cstdint>
#include <functional>

namespace velmora {

class UniformSource {
public:
    virtual ~UniformSource() = default;
    // Next number in [0, 1).
    virtual float next() = 0;
    // Mixes the clock into the current state; the sequence goes on from there,
    // so draws within one clock tick still differ.
    virtual void reseedFromClock() = 0;
};

// Production source: a 64-bit generator (splitmix64) whose top 24 bits give an
// exact float in [0, 1).
class RandomSource : public UniformSource {
public:
    using Clock = std::function<std::uint64_t()>;

    // Seeded from the system clock; reseeds mix in the system clock.
    RandomSource();
    // Reproducible: seeded with `seed`, and reseeds mix in a counter instead of
    // the clock, so a whole run repeats byte for byte.
    static RandomSource reproducible(std::uint64_t seed);
    // Seeded with `seed`; reseeds mix in what `clock` returns.
    RandomSource(std::uint64_t seed, Clock clock);

    float next() override;
    void reseedFromClock() override;

private:
    std::uint64_t m_state;
    Clock m_clock;
};

// Microseconds of the system clock, the reading a reseed mixes in.
std::uint64_t systemClockTicks();

}  // namespace velmora
