#pragma once
// A UniformSource that returns scripted numbers, so every formula that draws
// random numbers can be checked exactly.

#include <cstddef>
#include <initializer_list>
#include <stdexcept>
#include <vector>

#include "common/core/UniformSource.h"

namespace velmora::test {

class ScriptedSource : public UniformSource {
public:
    ScriptedSource() = default;
    ScriptedSource(std::initializer_list<float> values) : m_values(values) {}
    explicit ScriptedSource(std::vector<float> values) : m_values(std::move(values)) {}

    // After the script runs out: repeat it from the start (cycle) or throw.
    void setCycle(bool cycle) { m_cycle = cycle; }
    void push(float value) { m_values.push_back(value); }

    float next() override {
        if (m_next >= m_values.size()) {
            if (!m_cycle || m_values.empty()) throw std::logic_error("ScriptedSource: script exhausted");
            m_next = 0;
        }
        ++m_draws;
        return m_values[m_next++];
    }
    void reseedFromClock() override { ++m_reseeds; }

    std::size_t draws() const { return m_draws; }
    std::size_t reseeds() const { return m_reseeds; }

private:
    std::vector<float> m_values;
    std::size_t m_next = 0;
    std::size_t m_draws = 0;
    std::size_t m_reseeds = 0;
    bool m_cycle = true;
};

}  // namespace velmora::test
