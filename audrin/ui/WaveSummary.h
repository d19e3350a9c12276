#pragma once
// A sound reduced to what a waveform picture needs: for each of a fixed number
// of equal time slices, the lowest and highest sample of each channel.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velmora::audrin {

struct WaveSummary {
    struct Slice {
        std::int16_t leftMin = 0, leftMax = 0, rightMin = 0, rightMax = 0;
    };
    std::int64_t frames = 0;
    std::int32_t framesPerSecond = 0;
    std::vector<Slice> slices;  // in time order, covering all frames

    double seconds() const { return framesPerSecond > 0 ? static_cast<double>(frames) / framesPerSecond : 0.0; }
};

// Builds the summary from interleaved 16-bit frames (left, right, left, ...).
WaveSummary summarizeFrames(const std::vector<std::int16_t>& interleaved, std::int32_t framesPerSecond,
                            std::size_t sliceCount);

// Reads a 16-bit stereo WAV with the program's reader. On failure returns
// nullopt and sets `why` to the reader's description.
std::optional<WaveSummary> summarizeSoundFile(const std::string& path, std::size_t sliceCount, std::string& why);

}  // namespace velmora::audrin
