#include "SoundFixtures.h"

#include <cmath>
#include <random>
#include <stdexcept>

#include "common/core/TextFile.h"

namespace velmora::audrin::test {

Frames toneFrames(std::size_t count, std::uint32_t seed) {
    std::mt19937 noise(seed);
    std::uniform_int_distribution<int> jitter(-300, 300);
    Frames frames(count);
    for (std::size_t i = 0; i < count; ++i) {
        double t = double(i);
        int l = int(9000 * std::sin(t * 0.031) + 6000 * std::sin(t * 0.47)) + jitter(noise);
        int r = int(8000 * std::sin(t * 0.011) + 7000 * std::sin(t * 0.83)) + jitter(noise);
        frames[i] = {std::int16_t(l), std::int16_t(r)};
    }
    return frames;
}

WavFile readWav(const std::string& path) {
    WavFile w;
    w.bytes = readFileBytes(path);
    if (w.bytes.size() < 44) throw std::runtime_error("short WAV");
    auto u32 = [&](std::size_t at) {
        const auto* p = reinterpret_cast<const unsigned char*>(w.bytes.data() + at);
        return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
    };
    w.riffSize = u32(4);
    w.rate = u32(24);
    w.dataSize = u32(40);
    for (std::size_t at = 44; at + 4 <= w.bytes.size(); at += 4) {
        const auto* p = reinterpret_cast<const unsigned char*>(w.bytes.data() + at);
        w.frames.push_back({std::int16_t(p[0] | p[1] << 8), std::int16_t(p[2] | p[3] << 8)});
    }
    return w;
}

}  // namespace velmora::audrin::test
