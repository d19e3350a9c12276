#include "audrin/ui/frmBatch.h"

#include <filesystem>

#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "audrin/ui/QtProgress.h"
#include "audrin/ui/frmParam.h"
#include "common/core/ProgramFolder.h"
#include "common/ui/Accessibility.h"
#include "common/ui/NamedControls.h"
#include "common/ui/InjectedService.h"
#include "common/core/TextFile.h"
#include "common/core/WorkFolder.h"
#include "common/ui/QtDialogs.h"
#include "common/ui/QtHelpers.h"

namespace velmora::audrin {

namespace {

constexpr const char* kTitle = "Batch Processing";

class QtFolderChooser : public FolderChooser {
public:
    explicit QtFolderChooser(QWidget* parent) : m_parent(parent) {}
    std::optional<std::string> chooseFolder(const std::string& title, const std::string& start) override {
        const QString folder = QFileDialog::getExistingDirectory(m_parent, qs(title), qs(start));
        if (folder.isEmpty()) return std::nullopt;
        return ss(folder);
    }

private:
    QWidget* m_parent;
};

}  // namespace

frmBatch::frmBatch(AudrinServices services, QWidget* parent) : QWidget(parent), m_engine(programFolder()) {
    setObjectName("frmBatch");
    setWindowTitle("Batch Processing");
    setAttribute(Qt::WA_DeleteOnClose);

    // Trials run on every core; progress and Cancel are handled between trials.
    m_engine.jobs = 0;
    // The corpus and the speech noise are read beside the program; the plan and
    // the results are work files, kept in the per-user folder where the program's
    // folder (for the plan) or the working directory (for the results) cannot be written.
    m_engine.setPlanPath(workFile("/Simulation.txt"));
    m_engine.outputFolder = workingDirectoryWorkFolder();

    m_messages = injectedOr<QtMessageService>(services.messages, m_ownMessages, this);
    m_dialog = injectedOr<QtFileDialog>(services.batchDialog, m_ownDialog, this);
    m_progress = injectedOr<QtProgress>(services.progress, m_ownProgress, this);
    m_folders = injectedOr<QtFolderChooser>(services.folders, m_ownFolders, this);

    m_text1 = new QLineEdit("11");
    m_text1->setObjectName("Text1");
    m_text2 = new QLineEdit("1");
    m_text2->setObjectName("Text2");
    auto* command1 = button("Choose Folder", "Command1");
    auto* command2 = button("Run Simulation All", "Command2");
    auto* command3 = button("Simulate Noise", "Command3");
    auto* command4 = button("Run", "Command4");
    auto* command5 = button("Run Simulation Specific", "Command5");
    connect(command1, &QPushButton::clicked, this, [this] { chooseFolder(); });
    connect(command2, &QPushButton::clicked, this, [this] { runSimulationAll(); });
    connect(command3, &QPushButton::clicked, this, [this] { simulateNoise(); });
    connect(command4, &QPushButton::clicked, this, [this] { runParticipant(); });
    connect(command5, &QPushButton::clicked, this, [this] { runSimulationSpecific(); });

    auto* frame = new QGroupBox("Simpulation");
    frame->setObjectName("Frame1");
    auto* frameGrid = new QGridLayout(frame);
    frameGrid->addWidget(m_text2, 0, 0);
    frameGrid->addWidget(command4, 0, 1);
    frameGrid->addWidget(command3, 1, 0, 1, 2);
    frameGrid->addWidget(command2, 2, 0, 1, 2);
    frameGrid->addWidget(command5, 3, 0, 1, 2);

    // Where the results go: the current directory unless the user chooses another.
    m_resultFolder = label({}, "lblResultFolder");
    m_resultFolder->setWordWrap(true);
    m_resultFolder->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* changeFolder = button("Change...", "cmdResultFolder");
    connect(changeFolder, &QPushButton::clicked, this, [this] { chooseResultFolder(); });
    m_matchLevel = checkBox("Match input level", "chkMatchLevel");
    m_keepLength = checkBox("Keep the input's length", "chkKeepLength");
    m_keepLength->setToolTip("Each result exactly as long as its sound, instead of whole seconds (at least 6)");
    auto* results = new QGroupBox("Results");
    results->setObjectName("fraResults");
    auto* resultsGrid = new QGridLayout(results);
    resultsGrid->addWidget(m_resultFolder, 0, 0);
    resultsGrid->addWidget(changeFolder, 0, 1, Qt::AlignTop);
    resultsGrid->addWidget(m_matchLevel, 1, 0, 1, 2);
    resultsGrid->addWidget(m_keepLength, 2, 0, 1, 2);
    resultsGrid->setColumnStretch(0, 1);

    auto* grid = new QGridLayout(this);
    grid->addWidget(label("1.", "Label2"), 0, 0);
    grid->addWidget(labelFor(label("Specify No. of Participants", "Label1"), m_text1), 0, 1);
    grid->addWidget(m_text1, 0, 2);
    grid->addWidget(label("2.", "Label3"), 1, 0);
    grid->addWidget(command1, 1, 1, 1, 2);
    grid->addWidget(label("3.", "Label4"), 2, 0, Qt::AlignTop);
    grid->addWidget(frame, 2, 1, 1, 2);
    grid->addWidget(results, 3, 1, 1, 2);
    grid->setColumnStretch(1, 1);
    setAccessibleText(m_text2, "Participant to run", "The participant whose planned trials \"Run\" simulates");
    setAccessibleText(changeFolder, "Change the results folder");
    closeOnEscape(this);
    showResultFolder();
}

std::string frmBatch::replaceQuestion(std::size_t count, const std::string& folder) {
    if (count == 1) return "1 result file already exists in " + folder + ". Replace it?";
    return std::to_string(count) + " result files already exist in " + folder + ". Replace them?";
}

void frmBatch::showResultFolder() {
    const std::string folder = m_engine.resultFolder();
    m_resultFolder->setText("Results go to " + qs(folder) +
                            (m_engine.outputFolder.empty() ? " (the current folder)" : ""));
}

void frmBatch::chooseResultFolder() {
    if (auto folder = m_folders->chooseFolder("Folder for the results", m_engine.resultFolder())) {
        m_engine.outputFolder = *folder;
        showResultFolder();
    }
}

frmBatch::~frmBatch() = default;

bool frmBatch::takeParticipantCount() {
    try {
        m_engine.Participants = parseParticipantCount(ss(m_text1->text()));
        return true;
    } catch (const BatchInputError& error) {
        showInputError(error);
        return false;
    }
}

void frmBatch::chooseFolder() {
    if (!takeParticipantCount()) return;
    // No filter: any file in the study's folder chooses the folder.
    m_dialog->setFilter({}, "Choose Folder: any file in the study's folder");
    m_dialog->showOpen();
    try {
        m_engine.chooseFolder(m_dialog->fileName());
    } catch (const BatchInputError& error) {
        showInputError(error);
    } catch (const FileError& error) {
        m_messages->showMessage(error.what(), kTitle, MessageIcon::Error);
    }
}

void frmBatch::runWithBandFile(const std::function<BatchSummary(const std::string&, const BatchCallbacks&)>& run) {
    if (!takeParticipantCount()) return;
    m_dialog->setFilter({}, "Open Band-Level File");
    m_dialog->showOpen();
    const std::string bandFile = m_dialog->fileName();

    BatchCallbacks callbacks;
    callbacks.progress = [this](std::int64_t done, std::int64_t total) {
        return m_progress->update(total > 0 ? static_cast<double>(done) / total : 1.0,
                                  "Trial " + std::to_string(done) + " of " + std::to_string(total));
    };
    // Asked once for the whole run; No, the default, writes nothing.
    callbacks.replaceExisting = [this](const std::vector<std::string>& existing) {
        return m_messages->askYesNoDefaultNo(replaceQuestion(existing.size(), m_engine.resultFolder()), kTitle);
    };
    m_engine.matchLevel = m_matchLevel->isChecked();
    m_engine.keepLength = m_keepLength->isChecked();
    m_engine.blockFilter = m_blockFilter ? m_blockFilter() : BlockFilterKind::Corrected;
    showResultFolder();
    BatchSummary summary;
    m_progress->start("Simulating the study ...");
    try {
        summary = run(bandFile, callbacks);
    } catch (const BatchInputError& error) {
        m_progress->finish();
        showInputError(error);
        return;
    } catch (...) {
        m_progress->finish();
        throw;
    }
    m_progress->finish();
    if (summary.declined) return;  // the user kept the earlier results
    showSummary(summary);
    if (!summary.doneMessage.empty()) m_messages->showMessage(summary.doneMessage, {}, MessageIcon::None);
}

void frmBatch::runSimulationAll() {
    runWithBandFile([this](const std::string& bandFile, const BatchCallbacks& callbacks) {
        return m_engine.runSimulationAll(bandFile, callbacks);
    });
}

void frmBatch::simulateNoise() {
    runWithBandFile([this](const std::string& bandFile, const BatchCallbacks& callbacks) {
        return m_engine.simulateNoise(bandFile, callbacks);
    });
}

void frmBatch::runParticipant() {
    const std::string participant = ss(m_text2->text());
    runWithBandFile([this, participant](const std::string& bandFile, const BatchCallbacks& callbacks) {
        return m_engine.runParticipant(bandFile, participant, callbacks);
    });
}

void frmBatch::runSimulationSpecific() {
    runWithBandFile([this](const std::string& bandFile, const BatchCallbacks& callbacks) {
        return m_engine.runSpecific(bandFile, callbacks);
    });
}

void frmBatch::showInputError(const BatchInputError& error) {
    // Nothing was simulated; the message says where the input went wrong.
    m_messages->showMessage(std::string(error.what()) + "\nNothing was simulated.", kTitle, MessageIcon::Error);
}

void frmBatch::showSummary(const BatchSummary& summary) {
    std::string text = summary.cancelled ? "Batch cancelled after the current trial.\n" : "Batch finished.\n";
    text += filterCaption(m_engine.blockFilter) + ".\n";
    const std::string where = m_engine.resultFolder();
    text += std::to_string(summary.written.size()) + (summary.written.size() == 1 ? " file" : " files") +
            " written in " + where + ".";
    if (!summary.skipped.empty()) {
        text += "\n" + std::to_string(summary.skipped.size()) + " skipped:";
        constexpr std::size_t kListed = 15;
        for (std::size_t i = 0; i < summary.skipped.size() && i < kListed; ++i) {
            text += "\n" + summary.skipped[i].sound + ": " + summary.skipped[i].reason;
        }
        if (summary.skipped.size() > kListed) {
            text += "\n... and " + std::to_string(summary.skipped.size() - kListed) + " more.";
        }
    }
    m_messages->showMessage(text, kTitle, summary.skipped.empty() ? MessageIcon::Information : MessageIcon::Error);
}

}  // namespace velmora::audrin
