#include "common/core/UniformSource.h"

#include <chrono>
#include <memory>

namespace velmora {

namespace {

std::uint64_t splitmix(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

}  // namespace

std::uint64_t systemClockTicks() {
    using namespace std::chrono;
    return static_cast<std::uint64_t>(
        duration_cast<microseconds>(system_clock::now().time_since_epoch()).count());
}

RandomSource::RandomSource() : RandomSource(systemClockTicks(), systemClockTicks) {}

RandomSource::RandomSource(std::uint64_t seed, Clock clock) : m_state(seed), m_clock(std::move(clock)) {}

RandomSource RandomSource::reproducible(std::uint64_t seed) {
    auto counter = std::make_shared<std::uint64_t>(0);
    return RandomSource(seed, [counter] { return ++*counter; });
}

float RandomSource::next() {
    // 24 bits fill a float's mantissa exactly, so the result is never rounded up to 1.
    return static_cast<float>(splitmix(m_state) >> 40) * (1.0f / 16777216.0f);
}

void RandomSource::reseedFromClock() {
    std::uint64_t reading = m_clock ? m_clock() : 0;
    // Mix rather than replace: the same reading twice still moves the sequence on.
    m_state ^= reading * 0xD6E8FEB86659FD93ull;
    splitmix(m_state);
}

}  // namespace velmora
