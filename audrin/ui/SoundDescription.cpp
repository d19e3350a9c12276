#include "audrin/ui/SoundDescription.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "audrin/core/HearingSettings.h"

namespace velmora::audrin {

namespace {

std::string decibels(double db) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f dB", db);
    return text;
}

// The peak of a channel in dB of full scale.
double peakDb(const WaveSummary& summary, bool rightChannel) {
    int peak = 0;
    for (const auto& s : summary.slices) {
        const int low = rightChannel ? s.rightMin : s.leftMin;
        const int high = rightChannel ? s.rightMax : s.leftMax;
        peak = std::max({peak, std::abs(low), std::abs(high)});
    }
    return peak == 0 ? Spectrogram::Floor : 20.0 * std::log10(peak / 32768.0);
}

}  // namespace

std::optional<double> bandLevel(const Spectrogram& s, bool rightChannel, SoundBand band, double seconds) {
    double power = 0;
    long count = 0;
    for (int c = 0; c < s.columns; ++c) {
        if (s.columnSeconds(c) > seconds) break;
        for (int b = 0; b < Spectrogram::Bins; ++b) {
            const double hz = s.binHz(b);
            if (hz < band.lowHz || hz >= band.highHz) continue;
            power += std::pow(10.0, s.level(rightChannel, c, b) / 10.0);
            ++count;
        }
    }
    if (count == 0) return std::nullopt;
    return std::max<double>(Spectrogram::Floor, 10.0 * std::log10(std::max(power / count, 1e-30)));
}

std::string soundSummaryText(const std::string& title, const std::optional<WaveSummary>& summary,
                             const std::string& note) {
    if (!summary || summary->frames == 0) return title + ": " + (note.empty() ? std::string("no sound") : note);
    char length[64];
    std::snprintf(length, sizeof length, "%.1f s at %d frames per second", summary->seconds(), summary->framesPerSecond);
    return title + ", " + length + ", peak " + decibels(peakDb(*summary, false)) + " (left) and " +
           decibels(peakDb(*summary, true)) + " (right) of full scale";
}

std::string bandChangesText(const Spectrogram& input, const Spectrogram& simulated) {
    const double seconds = input.seconds();
    std::string text;
    for (const auto& [lowHz, highHz] : AudiogramBands) {
        const SoundBand band{lowHz, highHz};
        std::string channels;
        bool changed = false;
        for (bool right : {false, true}) {
            const auto before = bandLevel(input, right, band, seconds);
            const auto after = bandLevel(simulated, right, band, seconds);
            if (!before || !after) continue;
            const double change = *after - *before;
            changed = changed || std::abs(change) >= 1.0;
            if (!channels.empty()) channels += ", ";
            channels += (change > 0 ? "+" : "") + decibels(change) + (right ? " (right)" : " (left)");
        }
        if (!changed) continue;
        if (!text.empty()) text += "; ";
        text += std::to_string(band.lowHz) + "-" + std::to_string(band.highHz) + " Hz: " + channels;
    }
    return text.empty() ? "no band changed by 1 dB or more" : text;
}

}  // namespace velmora::audrin
