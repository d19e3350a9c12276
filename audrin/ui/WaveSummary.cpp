#include "audrin/ui/WaveSummary.h"

#include <algorithm>

#include "audrin/core/SoundInput.h"
#include "audrin/core/cWavReader.h"

namespace velmora::audrin {

namespace {

// Spreads frames over a fixed number of slices as they arrive.
class Summarizer {
public:
    Summarizer(std::int64_t frames, std::int32_t framesPerSecond, std::size_t sliceCount) {
        m_summary.frames = frames;
        m_summary.framesPerSecond = framesPerSecond;
        m_sliceCount = frames > 0 ? std::max<std::size_t>(1, std::min<std::size_t>(sliceCount, frames)) : 0;
        m_summary.slices.resize(m_sliceCount);
        m_seen.assign(m_sliceCount, false);
    }
    void add(std::int16_t left, std::int16_t right) {
        if (m_next >= m_summary.frames) return;
        const auto index = static_cast<std::size_t>(m_next * static_cast<std::int64_t>(m_sliceCount) / m_summary.frames);
        ++m_next;
        auto& slice = m_summary.slices[index];
        if (!m_seen[index]) {
            slice = {left, left, right, right};
            m_seen[index] = true;
            return;
        }
        slice.leftMin = std::min(slice.leftMin, left);
        slice.leftMax = std::max(slice.leftMax, left);
        slice.rightMin = std::min(slice.rightMin, right);
        slice.rightMax = std::max(slice.rightMax, right);
    }
    WaveSummary take() { return std::move(m_summary); }

private:
    WaveSummary m_summary;
    std::size_t m_sliceCount = 0;
    std::vector<bool> m_seen;
    std::int64_t m_next = 0;
};

std::int16_t sampleAt(const std::uint8_t* bytes) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8)));
}

}  // namespace

WaveSummary summarizeFrames(const std::vector<std::int16_t>& interleaved, std::int32_t framesPerSecond,
                            std::size_t sliceCount) {
    const auto frames = static_cast<std::int64_t>(interleaved.size() / 2);
    Summarizer summarizer(frames, framesPerSecond, sliceCount);
    for (std::int64_t i = 0; i < frames; ++i) summarizer.add(interleaved[2 * i], interleaved[2 * i + 1]);
    return summarizer.take();
}

std::optional<WaveSummary> summarizeSoundFile(const std::string& path, std::size_t sliceCount, std::string& why) {
    try {
        cWavReader reader;
        if (!OpenSound(reader, path)) {
            why = "no file";
            return std::nullopt;
        }
        Summarizer summarizer(reader.AudioLength(), reader.SamplesperSec(), sliceCount);
        bool more = true;
        while (more) {
            more = reader.Read();
            const std::uint8_t* bytes = reader.ReadBufferPtr();
            for (std::int32_t f = 0; f < reader.ReadSize(); ++f) {
                summarizer.add(sampleAt(bytes + 4 * f), sampleAt(bytes + 4 * f + 2));
            }
        }
        reader.CloseFile();
        return summarizer.take();
    } catch (const WavReaderError& error) {
        why = error.description();
    } catch (const std::exception& error) {
        why = error.what();
    }
    return std::nullopt;
}

}  // namespace velmora::audrin
