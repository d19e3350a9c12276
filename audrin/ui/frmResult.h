#pragma once
// "Simulated Audio": plays the simulated sound (or the input sound) and shows
// both with the play position, as waveforms or as spectrograms, whose
// description says in words what they show. Esc closes.

#include <functional>
#include <string>

#include <memory>

#include <QWidget>

#include "audrin/ui/SpectrogramView.h"
#include "audrin/ui/WaveformView.h"

class QAudioOutput;
class QLabel;
class QMediaPlayer;
class QPushButton;
class QRadioButton;
class QSlider;
class QStackedWidget;
class QTemporaryDir;

namespace velmora::audrin {

class frmResult : public QWidget {
    Q_OBJECT
public:
    // The name of the simulated sound, relative to the current directory.
    static constexpr const char* kSimulatedFile = "Simulated.wav";
    // Where the simulated sound is written and read: that name, or the same name
    // in the per-user folder when the current directory cannot be written.
    static std::string simulatedFile();

    // `originalFile` gives the Describe User form's last chosen file, read
    // whenever "Original Audio" is chosen.
    explicit frmResult(std::function<std::string()> originalFile, QWidget* parent = nullptr);
    ~frmResult() override;

    // The player's URL: setting it loads that file and starts playing it.
    void setURL(const std::string& path);
    const std::string& URL() const { return m_url; }

    // Reads both sounds again for the waveforms and the spectrograms.
    void showSounds(const std::string& inputPath, const std::string& simulatedPath);
    // What made the simulated sound (which filter), shown above the player.
    void setFilterNote(const std::string& note);
    std::string filterNote() const;

    QMediaPlayer* player() const { return m_player; }
    QAudioOutput* audioOutput() const { return m_audio; }
    WaveformView* waveforms() const { return m_waves; }
    SpectrogramView* spectrograms() const { return m_spectra; }
    // What the player gets for "Original Audio": the file itself when it is a
    // 16-bit stereo WAV, else a 16-bit stereo copy of what was simulated.
    std::string playableOriginal(const std::string& path);

private:
    void onOptionChosen();
    // The pictures' text for a screen reader: each sound's length and peak level,
    // and the level change of each band.
    void describeSounds(const QString& inputTitle, const QString& simulatedTitle, const QString& inputNote,
                        const QString& simulatedNote);
    void updatePosition(qint64 ms);
    void updateTime();

    std::function<std::string()> m_originalFile;
    std::string m_url;
    bool m_playingSimulated = false;  // m_url is the simulated sound
    QMediaPlayer* m_player = nullptr;
    QAudioOutput* m_audio = nullptr;
    QRadioButton* m_simulatedOption = nullptr;
    QRadioButton* m_originalOption = nullptr;
    QPushButton* m_playPause = nullptr;
    QPushButton* m_stop = nullptr;
    QSlider* m_position = nullptr;
    QSlider* m_volume = nullptr;
    QLabel* m_time = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_filterNote = nullptr;
    WaveformView* m_waves = nullptr;
    SpectrogramView* m_spectra = nullptr;
    QStackedWidget* m_views = nullptr;
    QRadioButton* m_waveformsOption = nullptr;
    QRadioButton* m_spectrogramsOption = nullptr;
    std::unique_ptr<QTemporaryDir> m_copies;  // converted inputs the player plays
};

}  // namespace velmora::audrin
