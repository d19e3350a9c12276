#include "audrin/core/modWAV.h"

#include <algorithm>
#include <string_view>

#include "common/core/TextFile.h"

namespace velmora::audrin {

namespace {

void putText(ByteArray& out, std::string_view text) {
    for (char c : text) out.push_back(std::uint8_t(c));
}
void putLE(ByteArray& out, std::uint32_t value, int bytes) {
    for (int k = 0; k < bytes; ++k) out.push_back(std::uint8_t(value >> (8 * k)));
}

}  // namespace

ByteArray BuildWavHeader(std::int32_t framesPerSecond, std::int16_t bitsPerSample) {
    const std::uint32_t channels = 2;
    const std::uint32_t bytesPerSample = bitsPerSample == 8 ? 1 : 2;
    ByteArray header;
    header.reserve(44);
    putText(header, "RIFF");
    putLE(header, 0, 4);
    putText(header, "WAVE");
    putText(header, "fmt ");
    putLE(header, 16, 4);
    putLE(header, 1, 2);
    putLE(header, channels, 2);
    putLE(header, std::uint32_t(framesPerSecond), 4);
    putLE(header, channels * std::uint32_t(framesPerSecond) * bytesPerSample, 4);
    putLE(header, channels * bytesPerSample, 2);
    putLE(header, std::uint32_t(std::uint16_t(bitsPerSample)), 2);
    putText(header, "data");
    putLE(header, 0, 4);
    return header;
}

std::uint8_t ByteOfValue(std::int32_t value, int k) {
    std::uint32_t bits = std::uint32_t(value);
    switch (k) {
    case 0: return std::uint8_t(bits & 0xFF);
    case 1: return std::uint8_t((bits >> 8) & 0xFF);
    case 2: return std::uint8_t((bits >> 16) & 0xFF);
    case 3: return std::uint8_t((bits >> 24) & 0x7F);
    default: return 0;
    }
}

std::int32_t SaturatedSample(std::int32_t value) { return std::clamp<std::int32_t>(value, -32768, 32767); }

void WriteByteFile(const std::string& path, const ByteArray& bytes) {
    writeFileAtomically(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace velmora::audrin
