#include "common/testsupport/Fixtures.h"

#include <cstdlib>

namespace velmora::test {

void putU16(std::string& out, std::uint16_t value) {
    out.push_back(char(value & 0xFF));
    out.push_back(char(value >> 8));
}

void putU32(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(char((value >> (8 * i)) & 0xFF));
}

std::string makeBmp24(int width, int height, const std::function<Rgb(int, int)>& pixel) {
    const int rows = std::abs(height);
    const int stride = (width * 3 + 3) / 4 * 4;
    const std::uint32_t imageSize = std::uint32_t(stride) * rows;
    std::string out;
    out += "BM";
    putU32(out, 54 + imageSize);
    putU32(out, 0);
    putU32(out, 54);
    putU32(out, 40);
    putU32(out, std::uint32_t(width));
    putU32(out, std::uint32_t(height));
    putU16(out, 1);
    putU16(out, 24);
    putU32(out, 0);
    putU32(out, imageSize);
    putU32(out, 2835);
    putU32(out, 2835);
    putU32(out, 0);
    putU32(out, 0);
    for (int row = 0; row < rows; ++row) {
        const int y = height > 0 ? rows - 1 - row : row;  // file rows bottom-up unless top-down
        std::string line;
        for (int x = 0; x < width; ++x) {
            Rgb c = pixel(x, y);
            line.push_back(char(c.b));
            line.push_back(char(c.g));
            line.push_back(char(c.r));
        }
        line.resize(std::size_t(stride), '\0');
        out += line;
    }
    return out;
}

std::string makeBmp24(int width, int height, Rgb colour) {
    return makeBmp24(width, height, [colour](int, int) { return colour; });
}

std::string makeWavRaw(std::uint16_t channels, std::uint16_t bitsPerSample, std::uint32_t sampleRate,
                       const std::string& data) {
    const std::uint16_t blockAlign = std::uint16_t(channels * bitsPerSample / 8);
    std::string out = "RIFF";
    putU32(out, std::uint32_t(36 + data.size()));
    out += "WAVE";
    out += "fmt ";
    putU32(out, 16);
    putU16(out, 1);
    putU16(out, channels);
    putU32(out, sampleRate);
    putU32(out, sampleRate * blockAlign);
    putU16(out, blockAlign);
    putU16(out, bitsPerSample);
    out += "data";
    putU32(out, std::uint32_t(data.size()));
    out += data;
    return out;
}

std::string makeWav16Stereo(const std::vector<std::pair<std::int16_t, std::int16_t>>& frames,
                            std::uint32_t sampleRate) {
    std::string data;
    for (auto [left, right] : frames) {
        putU16(data, std::uint16_t(left));
        putU16(data, std::uint16_t(right));
    }
    return makeWavRaw(2, 16, sampleRate, data);
}

}  // namespace velmora::test
