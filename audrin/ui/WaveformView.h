#pragma once
// Both channels of the input sound and of the simulated sound drawn one above
// the other on a shared time axis, with a line at the play position, so the
// designer sees what the simulation removed.

#include <optional>

#include <QWidget>

#include "audrin/ui/WaveSummary.h"

namespace velmora::audrin {

class WaveformView : public QWidget {
    Q_OBJECT
public:
    enum class Sound { Input, Simulated };

    explicit WaveformView(QWidget* parent = nullptr);

    // A missing summary is drawn as an empty lane with `note` (why it is missing).
    void setSound(Sound which, std::optional<WaveSummary> summary, const QString& title, const QString& note = {});
    // The play position in seconds of the sound now playing; negative hides the line.
    void setPlayPosition(Sound playing, double seconds);

    const std::optional<WaveSummary>& summary(Sound which) const;
    double playPosition() const { return m_position; }
    QSize sizeHint() const override { return {760, 360}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Lane {
        std::optional<WaveSummary> summary;
        QString title;
        QString note;
    };
    Lane m_input, m_simulated;
    Sound m_playing = Sound::Simulated;
    double m_position = -1;
};

}  // namespace velmora::audrin
