#pragma once
// The result window's pictures in words, for a screen reader: each sound's
// length and peak level, and how much each audiogram band of the simulated
// sound lies above or below the input's.

#include <optional>
#include <string>

#include "audrin/core/Spectrogram.h"
#include "audrin/ui/WaveSummary.h"

namespace velmora::audrin {

// A band of frequencies, in Hz.
struct SoundBand {
    int lowHz;
    int highHz;
};

// The mean level in dB of full scale (power averaged over time and the band's
// bins) of one channel within [lowHz, highHz), over the columns that lie within
// the first `seconds` of the sound; nothing when no bin or column does.
std::optional<double> bandLevel(const Spectrogram& spectrogram, bool rightChannel, SoundBand band, double seconds);

// "Speech.wav, 3.2 s at 44100 frames per second, peak -1.2 dB (left) and -1.5 dB
// (right) of full scale", or `title` with the note when the sound is missing.
std::string soundSummaryText(const std::string& title, const std::optional<WaveSummary>& summary,
                             const std::string& note);

// For each band that changed by 1 dB or more: "1500-2500 Hz: -30.0 dB (left),
// -30.0 dB (right)", measured over the input's length; or that none did.
std::string bandChangesText(const Spectrogram& input, const Spectrogram& simulated);

}  // namespace velmora::audrin
