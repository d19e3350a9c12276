#pragma once
// The bytes of a 16-bit stereo PCM WAV file: its 44-byte header, the bytes of a
// value, and replacing a file with bytes.

#include <cstdint>
#include <string>
#include <vector>

namespace velmora::audrin {

using ByteArray = std::vector<std::uint8_t>;

// The 44-byte header with bytes 4-7 and 40-43 (the sizes) still 0.
ByteArray BuildWavHeader(std::int32_t framesPerSecond, std::int16_t bitsPerSample);

// Byte k (0-3) of value: bits 0-7, 8-15, 16-23, and for k = 3 bits 24-30 (the
// sign bit dropped).
std::uint8_t ByteOfValue(std::int32_t value, int k);

// A workspace sample as the writer stores it: values beyond -32768..32767 take
// the nearest end, so a loud simulation clips instead of wrapping round to the
// other sign (ByteOfValue alone keeps the low 16 bits).
std::int32_t SaturatedSample(std::int32_t value);

// Replaces the file at `path` with `bytes` (temporary file, then rename), so no
// tail of an older, longer file remains. Throws FileError naming the file and
// the reason.
void WriteByteFile(const std::string& path, const ByteArray& bytes);

}  // namespace velmora::audrin
