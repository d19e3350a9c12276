#pragma once
// Audrin's main window, "Describe User": the kind of hearing loss with its
// severity, the audiogram, the custom band per channel and smearing, plus the
// buttons that run the simulation, the sound adaptation and the batch window.
// The form keeps no hearing values besides its controls; hearingSettings()
// reads them whenever a simulation runs.

#include <memory>
#include <string>

#include <QPointer>
#include <QWidget>

#include "audrin/core/HearingSettings.h"
#include "audrin/core/SoundEngine.h"
#include "audrin/ui/AudrinServices.h"
#include "common/core/ProfileSession.h"

class QCheckBox;
class QLabel;
class QComboBox;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QSlider;
class QTabWidget;

namespace velmora::audrin {

class AudiogramChart;
class frmBatch;
class frmResult;

// What "Sound Adapt" asks once it has written the adapted sound to `path`.
std::string adaptedSoundQuestion(const std::string& path);

// What the result window says made the sound: the filter of a block path, or
// the path that has none; and Sound Adapt's rule.
std::string filterNoteFor(const HearingSettings& settings);
// "Simulated with the corrected filter" or "... the original block filter".
std::string filterCaption(BlockFilterKind filter);
std::string adaptNoteFor(BlockFilterKind rule);

class frmParam : public QWidget {
    Q_OBJECT
public:
    // Null services are replaced by the Qt message box, file dialogs and
    // progress dialog.
    explicit frmParam(AudrinServices services = {}, QWidget* parent = nullptr);
    ~frmParam() override;

    // The values the simulations read, taken from the controls as they are now.
    HearingSettings hearingSettings() const;

    // The shared "Load User Profile" procedure: dialog, document, reader, tab 1.
    void loadUserProfile();
    // Loads the document at `path` as the profile file and runs the reader
    // (what the command line does without a dialog).
    void loadProfileFile(const std::string& path);
    // The profile reader over the document last loaded.
    void readProfile();

    // Every audiogram row back to 10, the custom band off, smearing unchecked.
    void ResetHearingControls();

    // The button handlers, callable as the buttons are clicked.
    void runSimulation();
    void soundAdapt();
    void openBatch();

    FileDialogService& commonDialog() { return *m_dialog; }
    ProfileSession& profileSession() { return m_profile; }
    // The result and batch windows, or null while they are not open.
    frmResult* resultWindow() const;
    frmBatch* batchWindow() const;

private:
    struct AudiogramRow {
        QComboBox* combo = nullptr;
        QSlider* slider = nullptr;
    };

    QWidget* buildSubjectiveTab();
    QWidget* buildAudiogramTab();
    QWidget* buildProcessingTab();
    QSlider* makeSlider(const char* name, int minimum, int maximum, int value);
    // Accessible names and spoken values of the scales.
    void nameControls();
    void pairRow(const AudiogramRow& row);
    // The slider of a row follows its combo box's text.
    void applyComboText(const AudiogramRow& row);
    void setComboText(QComboBox* combo, const QString& text);
    void updateChart();

    void onCondChosen();
    void onSensChosen();
    void onCustomChosen();
    void onScrCondChanged(int value);
    void onScrSensChanged(int value);

    // `filterNote` says in the result window what made the sound.
    void showResult(const std::string& inputPath, const std::string& filterNote);
    // Shows a reader error or a failed write; false when `error` is neither.
    bool reportSoundError(const std::exception& error, const std::string& inputPath);

    AudrinServices m_services;
    std::unique_ptr<MessageService> m_ownMessages;
    std::unique_ptr<FileDialogService> m_ownDialog;
    std::unique_ptr<ProgressService> m_ownProgress;
    MessageService* m_messages = nullptr;
    FileDialogService* m_dialog = nullptr;
    ProgressService* m_progress = nullptr;
    ProfileSession m_profile;
    // The program's reader, sound workspace and spectral tools.
    std::unique_ptr<SoundEngine> m_engine;

    QTabWidget* m_tabs = nullptr;
    QRadioButton* m_optCond = nullptr;
    QRadioButton* m_optSens = nullptr;
    QRadioButton* m_option1 = nullptr;
    QScrollBar* m_scrCond = nullptr;
    QScrollBar* m_scrSens = nullptr;
    AudiogramRow m_500, m_1k, m_2k, m_4k, m_8k, m_loud;
    QSlider* m_sldLeftFreq = nullptr;
    QSlider* m_sldRightFreq = nullptr;
    QSlider* m_sldLeft = nullptr;
    QSlider* m_sldRight = nullptr;
    QCheckBox* m_chkSmearing = nullptr;
    QRadioButton* m_optFilterCorrected = nullptr;
    QRadioButton* m_optFilterOriginal = nullptr;
    QCheckBox* m_chkMatchLevel = nullptr;
    QCheckBox* m_chkKeepLength = nullptr;
    AudiogramChart* m_chart = nullptr;

    QPointer<frmResult> m_result;
    QPointer<frmBatch> m_batch;
};

}  // namespace velmora::audrin
