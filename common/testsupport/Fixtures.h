#pragma once
// Small fixture builders: the bytes of a BMP or a WAV file of given shape.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace velmora::test {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
};

// An uncompressed 24-bit bottom-up BMP (top-down when height is negative) whose
// pixel (x, y), y from the top, has colour pixel(x, y).
std::string makeBmp24(int width, int height, const std::function<Rgb(int x, int y)>& pixel);
// A BMP of one colour.
std::string makeBmp24(int width, int height, Rgb colour);

// A canonical 44-byte-header PCM WAV: `frames` holds (left, right) pairs of a
// 16-bit stereo sound (for other channel counts or bit depths use makeWavRaw).
std::string makeWav16Stereo(const std::vector<std::pair<std::int16_t, std::int16_t>>& frames,
                            std::uint32_t sampleRate = 44100);
// A WAV with the given format fields and raw data bytes.
std::string makeWavRaw(std::uint16_t channels, std::uint16_t bitsPerSample, std::uint32_t sampleRate,
                       const std::string& data);

// Little-endian field writers for hand-built files.
void putU16(std::string& out, std::uint16_t value);
void putU32(std::string& out, std::uint32_t value);

}  // namespace velmora::test
