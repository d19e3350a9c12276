#pragma once
// Turning a linear light value back into a screen byte is the slow end of every
// colour model (a power per channel). A monotone encoding steps up at 255 fixed
// thresholds, so the byte of any value is found by comparing it with them; a
// fine table of where each small interval of [0, 1) starts leaves one or two
// comparisons per value. The bytes are exactly those of the encoding itself.

#include <array>
#include <cstdint>
#include <functional>

namespace velmora::optrel {

class MonotoneByteEncoder {
public:
    // `encode` maps a value to its byte: non-decreasing, 0 at 0 and 255 at 1.
    explicit MonotoneByteEncoder(const std::function<int(double)>& encode);

    // 0 for anything not above 0 (and NaN), 255 from the last threshold on.
    std::uint8_t byteOf(double v) const {
        if (!(v > 0)) return 0;
        if (v >= m_threshold[255]) return 255;
        int k = m_start[int(v * Buckets)];
        while (m_threshold[k + 1] <= v) ++k;
        return std::uint8_t(k);
    }
    // The smallest value that encodes to k (k = 1 ... 255).

private:
    // Fine enough that a bucket holds at most one threshold except near 0.
    static constexpr int Buckets = 1 << 16;
    std::array<double, 256> m_threshold{};
    std::array<std::uint8_t, Buckets + 1> m_start{};
};

}  // namespace velmora::optrel
