#pragma once
// Spectrograms of the input sound and of the simulated sound, each channel in
// its own lane (time across, frequency in Hz up, level as colour), on the time
// axis of the waveforms and with the play position, so the attenuated bands
// and the smearing show where they happen.

#include <optional>

#include <QImage>
#include <QWidget>

#include "audrin/core/Spectrogram.h"

namespace velmora::audrin {

class SpectrogramView : public QWidget {
    Q_OBJECT
public:
    enum class Sound { Input, Simulated };
    // The level range the colours span, in dB of full scale.
    static constexpr float TopDb = 0.0f;
    static constexpr float BottomDb = -100.0f;

    explicit SpectrogramView(QWidget* parent = nullptr);

    // A missing spectrogram is drawn as an empty lane with `note`.
    void setSound(Sound which, std::optional<Spectrogram> spectrogram, const QString& title, const QString& note = {});
    // The play position in seconds of the sound now playing; negative hides the line.
    void setPlayPosition(Sound playing, double seconds);

    const std::optional<Spectrogram>& spectrogram(Sound which) const;
    double playPosition() const { return m_position; }
    QSize sizeHint() const override { return {760, 360}; }

    // The colour of a level (dark for quiet, bright for loud).
    static QRgb colourOf(float db);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Lane {
        std::optional<Spectrogram> spectrogram;
        QImage left, right;  // one pixel per column and bin, highest frequency on top
        QString title;
        QString note;
    };
    static QImage pictureOf(const Spectrogram& s, bool rightChannel);
    void drawFrequencyAxis(QPainter& painter, const QRect& lane, double topHz);

    Lane m_input, m_simulated;
    Sound m_playing = Sound::Simulated;
    double m_position = -1;
};

}  // namespace velmora::audrin
