#pragma once
// The level of a sound by time and frequency, for the result window: columns
// of 512-sample Hann-windowed transforms spread evenly over the sound, each
// giving 257 bins from 0 Hz to half the frame rate, in dB below full scale.

#include <cstdint>
#include <vector>

namespace velmora::audrin {

struct Spectrogram {
    static constexpr int WindowSamples = 512;
    static constexpr int Bins = WindowSamples / 2 + 1;
    static constexpr float Floor = -120.0f;  // dB of silence

    std::int32_t framesPerSecond = 0;
    std::int64_t frames = 0;
    int columns = 0;
    // dB of full scale by column and bin: column c, bin b at c * Bins + b.
    std::vector<float> left, right;

    double seconds() const { return framesPerSecond > 0 ? double(frames) / framesPerSecond : 0.0; }
    double binHz(int bin) const { return double(bin) * framesPerSecond / WindowSamples; }
    // Seconds at the centre of column c.
    double columnSeconds(int column) const;
    float level(bool rightChannel, int column, int bin) const {
        return (rightChannel ? right : left)[std::size_t(column) * Bins + std::size_t(bin)];
    }
};

// At most `maxColumns` columns (fewer for a short sound, so no window is
// used twice); a full-scale sine shows about 0 dB in its bin.
Spectrogram computeSpectrogram(const std::vector<std::int16_t>& interleaved, std::int32_t framesPerSecond,
                               int maxColumns);

}  // namespace velmora::audrin
