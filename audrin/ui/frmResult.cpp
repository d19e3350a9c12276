/*
 * Plays either the simulated sound from the work folder or the original input, and shows both
 * sounds as waveforms or spectrograms with a play marker. Choosing a radio option runs
 * onOptionChosen, which calls setURL. The player's duration and position signals then drive the
 * position slider, the time label and the marker in both views. showSounds reads each file once
 * for both views, and describeSounds turns what they hold into one accessible text. An original
 * that is not a plain WAV is played from a temporary WAV copy, which the window keeps while it is
 * open.
 */
#include "audrin/ui/frmResult.h"

#include <QAudioOutput>
#include <QButtonGroup>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMediaPlayer>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStackedWidget>
#include <QStyle>
#include <QTemporaryDir>
#include <QUrl>
#include <QVBoxLayout>

#include "audrin/core/SoundInput.h"
#include "audrin/core/cWavReader.h"
#include "audrin/core/Spectrogram.h"
#include "common/core/TextFile.h"
#include "common/core/WorkFolder.h"
#include "audrin/ui/SoundDescription.h"
#include "common/ui/Accessibility.h"
#include "common/ui/QtHelpers.h"

namespace velmora::audrin {

namespace {

// Whole seconds only, with seconds padded to two digits; for example, 75300 ms becomes 75 s and
// reads "1:15".
QString clockText(qint64 ms) {
    const qint64 seconds = ms / 1000;
    return QString("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QChar('0'));
}

// These are the resolutions passed to summarizeFrames and computeSpectrogram for every sound that
// showSounds loads.
constexpr std::size_t kSlices = 4000;
constexpr int kSpectrogramColumns = 1600;

}  // namespace

// m_originalFile is asked for the input path each time "Original Audio" is chosen, so it returns
// the current path rather than one fixed here. WA_DeleteOnClose destroys the window on close, and
// a QPointer holding it then reads null.
frmResult::frmResult(std::function<std::string()> originalFile, QWidget* parent)
    : QWidget(parent), m_originalFile(std::move(originalFile)) {
    setObjectName("frmResult");
    setWindowTitle("Simulated Audio");
    setAttribute(Qt::WA_DeleteOnClose);

    m_player = new QMediaPlayer(this);
    m_player->setObjectName("Player1");
    m_audio = new QAudioOutput(this);
    // 0.5 matches the volume slider's starting value of 50; the two must stay in step, because the
    // slider only changes the output when its value changes.
    m_audio->setVolume(0.5f);
    m_player->setAudioOutput(m_audio);

    // The player's full interface: play/pause, stop, position, time, volume.
    auto* playerPanel = new QWidget;
    playerPanel->setObjectName("Player1Controls");
    m_playPause = new QPushButton;
    m_playPause->setObjectName("cmdPlayPause");
    m_stop = new QPushButton(style()->standardIcon(QStyle::SP_MediaStop), "Stop");
    m_stop->setObjectName("cmdStop");
    m_position = new QSlider(Qt::Horizontal);
    m_position->setObjectName("sldPosition");
    // The range stays empty until durationChanged gives the real length in milliseconds.
    m_position->setRange(0, 0);
    m_time = new QLabel("0:00 / 0:00");
    m_time->setObjectName("lblTime");
    m_volume = new QSlider(Qt::Horizontal);
    m_volume->setObjectName("sldVolume");
    m_volume->setRange(0, 100);
    m_volume->setValue(50);
    m_volume->setMaximumWidth(100);
    m_volume->setToolTip("Volume");
    auto* row = new QHBoxLayout(playerPanel);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_playPause);
    row->addWidget(m_stop);
    row->addWidget(m_position, 1);
    row->addWidget(m_time);
    row->addWidget(labelFor(new QLabel("Volume"), m_volume));
    row->addWidget(m_volume);
    // The spoken value reads as "m:ss of m:ss", with the slider's maximum (the duration) as the
    // total.
    makeScaleAccessible(m_position, "Play position", [this](int ms) {
        return clockText(ms) + " of " + clockText(m_position->maximum());
    });
    makeScaleAccessible(m_volume, "Volume", withUnit("%"));
    // The keys seek as a drag does: by a second, five with Page Up/Down.
    m_position->setSingleStep(1000);
    m_position->setPageStep(5000);

    m_status = new QLabel;
    m_status->setObjectName("lblStatus");
    m_filterNote = new QLabel;
    m_filterNote->setObjectName("lblFilter");
    m_filterNote->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_simulatedOption = new QRadioButton("Simulated Audio");
    m_simulatedOption->setObjectName("Option1_0");
    m_originalOption = new QRadioButton("Original Audio");
    m_originalOption->setObjectName("Option1_1");
    m_simulatedOption->setChecked(true);
    auto* group = new QButtonGroup(this);
    group->addButton(m_simulatedOption);
    group->addButton(m_originalOption);
    auto* options = new QHBoxLayout;
    options->addWidget(m_simulatedOption);
    options->addWidget(m_originalOption);
    options->addStretch(1);

    m_waves = new WaveformView;
    m_spectra = new SpectrogramView;
    m_views = new QStackedWidget;
    m_views->addWidget(m_waves);
    m_views->addWidget(m_spectra);
    m_waveformsOption = new QRadioButton("Waveforms");
    m_waveformsOption->setObjectName("optWaveforms");
    m_spectrogramsOption = new QRadioButton("Spectrograms");
    m_spectrogramsOption->setObjectName("optSpectrograms");
    m_waveformsOption->setChecked(true);
    auto* viewGroup = new QButtonGroup(this);
    viewGroup->addButton(m_waveformsOption);
    viewGroup->addButton(m_spectrogramsOption);
    options->addWidget(new QLabel("Show:"));
    options->addWidget(m_waveformsOption);
    options->addWidget(m_spectrogramsOption);
    // One handler is enough: the two view options share a button group, so this toggle alone tells
    // which view to show.
    connect(m_spectrogramsOption, &QRadioButton::toggled, this,
            [this](bool on) { m_views->setCurrentWidget(on ? static_cast<QWidget*>(m_spectra) : m_waves); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_filterNote);
    layout->addLayout(options);
    layout->addWidget(playerPanel);
    layout->addWidget(m_status);
    layout->addWidget(m_views, 1);

    // Only the newly checked button acts; the other button's toggled(false) is ignored, so each
    // switch calls onOptionChosen once.
    connect(m_simulatedOption, &QRadioButton::toggled, this, [this](bool on) {
        if (on) onOptionChosen();
    });
    connect(m_originalOption, &QRadioButton::toggled, this, [this](bool on) {
        if (on) onOptionChosen();
    });
    connect(m_playPause, &QPushButton::clicked, this, [this] {
        if (m_player->playbackState() == QMediaPlayer::PlayingState) {
            m_player->pause();
        } else {
            m_player->play();
        }
    });
    connect(m_stop, &QPushButton::clicked, m_player, &QMediaPlayer::stop);
    connect(m_volume, &QSlider::valueChanged, this, [this](int v) { m_audio->setVolume(v / 100.0f); });
    // sliderMoved fires only while dragging. actionTriggered covers keys and clicks on the groove,
    // so it skips SliderMove to avoid seeking twice. It reads sliderPosition because the action
    // has already moved that position, while value is not yet updated when the signal arrives.
    connect(m_position, &QSlider::sliderMoved, this, [this](int ms) { m_player->setPosition(ms); });
    connect(m_position, &QSlider::actionTriggered, this, [this](int action) {
        if (action != QAbstractSlider::SliderMove) m_player->setPosition(m_position->sliderPosition());
    });
    connect(m_player, &QMediaPlayer::durationChanged, this, [this](qint64 ms) {
        // The duration is narrowed to int because the slider range is int.
        m_position->setRange(0, static_cast<int>(ms));
        updateTime();
    });
    connect(m_player, &QMediaPlayer::positionChanged, this, &frmResult::updatePosition);
    connect(m_player, &QMediaPlayer::playbackStateChanged, this, [this](QMediaPlayer::PlaybackState state) {
        const bool playing = state == QMediaPlayer::PlayingState;
        m_playPause->setText(playing ? "Pause" : "Play");
        m_playPause->setIcon(style()->standardIcon(playing ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
    });
    // m_url is the path last given to setURL, which may be the temporary copy rather than the
    // user's file.
    connect(m_player, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error, const QString& text) {
        m_status->setText("Cannot play \"" + qs(m_url) + "\": " + text);
    });
    m_playPause->setText("Play");
    m_playPause->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));

    resize(820, 520);
    closeOnEscape(this);
}

frmResult::~frmResult() {
    // Stop the pipeline before the player and its output go away.
    m_player->stop();
}

// setURL compares paths against this one to tell which sound is playing.
std::string frmResult::simulatedFile() { return workingDirectoryFile(kSimulatedFile); }

void frmResult::setURL(const std::string& path) {
    m_url = path;
    // This is an exact string comparison; it decides which view's play marker moves in
    // updatePosition.
    m_playingSimulated = path == simulatedFile();
    m_status->clear();
    m_player->stop();
    // The same URL again would be ignored, yet the file behind it may have been
    // rewritten by the last run: clear the source first so it is read anew.
    m_player->setSource(QUrl());
    // The slider is reset until the new source reports its duration.
    m_position->setRange(0, 0);
    // With an empty path the player keeps no source, so nothing plays and the display returns to
    // 0:00.
    if (!path.empty()) {
        m_player->setSource(QUrl::fromLocalFile(QFileInfo(qs(path)).absoluteFilePath()));
        m_player->play();
    }
    // Moves the slider and both markers to the start and refreshes the time label.
    updatePosition(0);
}

void frmResult::setFilterNote(const std::string& note) { m_filterNote->setText(qs(note)); }

std::string frmResult::filterNote() const { return ss(m_filterNote->text()); }

// A sound that cannot be read leaves its summary and spectrogram empty and carries the reason in
// note, which the views and the description show instead.
void frmResult::showSounds(const std::string& inputPath, const std::string& simulatedPath) {
    // Each sound is read once, as the simulation reads it, for both views.
    struct Views {
        std::optional<WaveSummary> summary;
        std::optional<Spectrogram> spectrogram;
        QString note;
    };
    auto load = [](const std::string& path) {
        Views views;
        if (path.empty()) {
            // An empty path is shown as "no file" rather than attempted.
            views.note = "no file";
            return views;
        }
        try {
            const ImportedSound sound = ReadWholeSound(path);
            views.summary = summarizeFrames(sound.interleaved, sound.framesPerSecond, kSlices);
            views.spectrogram = computeSpectrogram(sound.interleaved, sound.framesPerSecond, kSpectrogramColumns);
        } catch (const WavReaderError& error) {
            views.note = qs(error.description());
        } catch (const std::exception& error) {
            views.note = qs(error.what());
        }
        return views;
    };
    Views input = load(inputPath);
    Views simulated = load(simulatedPath);
    // Titles use the file name alone, without its folder.
    const QString inputTitle = "Input: " + QFileInfo(qs(inputPath)).fileName();
    const QString simulatedTitle = "Simulated: " + QFileInfo(qs(simulatedPath)).fileName();
    m_waves->setSound(WaveformView::Sound::Input, std::move(input.summary), inputTitle, input.note);
    m_waves->setSound(WaveformView::Sound::Simulated, std::move(simulated.summary), simulatedTitle, simulated.note);
    m_spectra->setSound(SpectrogramView::Sound::Input, std::move(input.spectrogram), inputTitle, input.note);
    m_spectra->setSound(SpectrogramView::Sound::Simulated, std::move(simulated.spectrogram), simulatedTitle,
                        simulated.note);
    describeSounds(inputTitle, simulatedTitle, input.note, simulated.note);
}

void frmResult::describeSounds(const QString& inputTitle, const QString& simulatedTitle, const QString& inputNote,
                               const QString& simulatedNote) {
    // The result is the two sound summaries, each ending in a period. The band comparison is added
    // only when both spectrograms were computed. The same text goes to both views, so it is there
    // whichever view is shown.
    std::string text = soundSummaryText(ss(inputTitle), m_waves->summary(WaveformView::Sound::Input), ss(inputNote)) +
                       ". " +
                       soundSummaryText(ss(simulatedTitle), m_waves->summary(WaveformView::Sound::Simulated),
                                        ss(simulatedNote)) +
                       ".";
    const auto& before = m_spectra->spectrogram(SpectrogramView::Sound::Input);
    const auto& after = m_spectra->spectrogram(SpectrogramView::Sound::Simulated);
    if (before && after) text += " Level change by band, simulated against input: " + bandChangesText(*before, *after) + ".";
    m_waves->setAccessibleDescription(qs(text));
    m_spectra->setAccessibleDescription(qs(text));
}

// Empty paths and plain WAV files are returned unchanged. For anything else, the whole sound is
// read and written as a WAV image to Original.wav in a temporary folder, which is created on first
// need and kept with the window. Every call rewrites that same copy.
std::string frmResult::playableOriginal(const std::string& path) {
    if (path.empty() || IsPlainWav(path)) return path;
    try {
        if (!m_copies) m_copies = std::make_unique<QTemporaryDir>();
        // If the temporary folder could not be made, the original path is played as it is.
        if (!m_copies->isValid()) return path;
        const std::string copy = ss(m_copies->filePath("Original.wav"));
        writeFileAtomically(copy, wavImageOf(ReadWholeSound(path)));
        return copy;
    } catch (const std::exception&) {
        // Not readable as a sound: the player says why it cannot play it.
        return path;
    }
}

void frmResult::onOptionChosen() {
    if (m_simulatedOption->isChecked()) {
        setURL(simulatedFile());
    } else {
        // With no callback the path is empty, so setURL clears the player and nothing plays.
        setURL(playableOriginal(m_originalFile ? m_originalFile() : std::string()));
    }
}

void frmResult::updatePosition(qint64 ms) {
    // While the user holds the slider, playback does not move it; otherwise the handle would jump
    // back under the drag.
    if (!m_position->isSliderDown()) m_position->setValue(static_cast<int>(ms));
    // A run points the player at the simulated sound whichever option is chosen.
    const auto playing = m_playingSimulated ? WaveformView::Sound::Simulated : WaveformView::Sound::Input;
    // The markers take seconds, so the milliseconds are divided by 1000; for example, 2500 ms
    // places the marker at 2.5 s.
    m_waves->setPlayPosition(playing, ms / 1000.0);
    m_spectra->setPlayPosition(playing == WaveformView::Sound::Simulated ? SpectrogramView::Sound::Simulated
                                                                          : SpectrogramView::Sound::Input,
                               ms / 1000.0);
    updateTime();
}

void frmResult::updateTime() {
    // Before a source has loaded, both values are 0, giving "0:00 / 0:00".
    m_time->setText(clockText(m_player->position()) + " / " + clockText(m_player->duration()));
}

}  // namespace velmora::audrin
