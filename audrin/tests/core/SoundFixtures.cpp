#include "SoundFixtures.h"

#include <cmath>
#include <random>
#include <stdexcept>

#include <sndfile.h>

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

namespace {

template <typename Sample, typename Write>
std::string writeWith(const std::string& path, int format, int channels, int rate, const std::vector<Sample>& samples,
                      Write write) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) throw std::runtime_error("cannot write " + path + ": " + sf_strerror(nullptr));
    const sf_count_t frames = sf_count_t(samples.size()) / channels;
    const sf_count_t written = write(file, samples.data(), frames);
    sf_close(file);
    if (written != frames) throw std::runtime_error("short write of " + path);
    return path;
}

}  // namespace

std::string writeSound(const std::string& path, int format, int channels, int rate,
                       const std::vector<std::int16_t>& samples) {
    return writeWith(path, format, channels, rate, samples, sf_writef_short);
}
std::string writeSoundInt(const std::string& path, int format, int channels, int rate,
                          const std::vector<std::int32_t>& samples) {
    return writeWith(path, format, channels, rate, samples, sf_writef_int);
}
std::string writeSoundFloat(const std::string& path, int format, int channels, int rate,
                            const std::vector<float>& samples) {
    return writeWith(path, format, channels, rate, samples, sf_writef_float);
}

double rms(const Frames& frames, std::size_t first, std::size_t last) {
    double sum = 0;
    for (std::size_t i = first; i < last; ++i)
        sum += double(frames[i].first) * frames[i].first + double(frames[i].second) * frames[i].second;
    return last > first ? std::sqrt(sum / (2.0 * double(last - first))) : 0.0;
}

}  // namespace velmora::audrin::test
