#include "audrin/ui/frmParam.h"

#include <filesystem>
#include <memory>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>

#include "audrin/core/HearingSimulation.h"
#include "audrin/core/SeverityMapping.h"
#include "audrin/core/SoundInput.h"
#include "audrin/core/mdlSoundAdapt.h"
#include "audrin/ui/AudiogramChart.h"
#include "audrin/ui/AudiogramText.h"
#include "audrin/ui/QtProgress.h"
#include "audrin/ui/frmBatch.h"
#include "audrin/ui/frmResult.h"
#include "common/core/NumberText.h"
#include "common/core/Numbers.h"
#include "common/core/ProgramFolder.h"
#include "common/ui/Accessibility.h"
#include "common/ui/NamedControls.h"
#include "common/ui/InjectedService.h"
#include "common/core/TextFile.h"
#include "common/ui/QtDialogs.h"
#include "common/ui/QtHelpers.h"
#include "common/ui/WorkFolderLine.h"

namespace velmora::audrin {

namespace {

QScrollBar* severityBar(const char* name) {
    auto* bar = new QScrollBar(Qt::Horizontal);
    bar->setObjectName(name);
    bar->setRange(1, 10);
    bar->setSingleStep(1);
    bar->setPageStep(1);
    bar->setValue(1);
    bar->setEnabled(false);
    bar->setMinimumWidth(220);
    return bar;
}

// A label beside a bar or slider that shows its value as it changes.
template <typename Control>
QLabel* valueLabel(Control* control, const char* name, const QString& unit = {}) {
    auto* shown = label({}, name);
    shown->setMinimumWidth(QFontMetrics(shown->font()).horizontalAdvance("10 kHz") + 4);
    auto show = [shown, unit](int value) { shown->setText(QString::number(value) + unit); };
    show(control->value());
    QObject::connect(control, &Control::valueChanged, shown, show);
    return shown;
}

}  // namespace

frmParam::frmParam(AudrinServices services, QWidget* parent) : QWidget(parent), m_services(services) {
    setObjectName("frmParam");
    setWindowTitle("Describe User");
    setAttribute(Qt::WA_DeleteOnClose);

    // m_services keeps what was given, so the batch window gets the same
    // doubles in tests and its own Qt dialogs otherwise (it may outlive this form).
    m_messages = injectedOr<QtMessageService>(m_services.messages, m_ownMessages, this);
    m_dialog = injectedOr<QtFileDialog>(m_services.dialog, m_ownDialog, this);
    m_progress = injectedOr<QtProgress>(m_services.progress, m_ownProgress, this);

    m_engine = std::make_unique<SoundEngine>();

    m_tabs = new QTabWidget;
    m_tabs->setObjectName("SSTab1");
    m_tabs->addTab(buildSubjectiveTab(), "&Subjective Controls");
    m_tabs->addTab(buildAudiogramTab(), "Audiogram");
    m_tabs->addTab(buildProcessingTab(), " Audio Processing");

    auto* command1 = button("Run Simulation", "Command1");
    auto* cmdLoad = button("Load User Profile", "cmdLoad");
    auto* cmdSave = button("Save User Profile", "cmdSave");
    auto* cmdSoundAdapt = button("Sound Adapt", "cmdSoundAdapt");
    auto* command2 = button("Batch Processing", "Command2");
    m_chkMatchLevel = checkBox("Match input level", "chkMatchLevel");
    m_chkMatchLevel->setToolTip("Scale the simulated sound to the RMS level of the input, to compare like with like");
    m_chkKeepLength = checkBox("Keep the input's length", "chkKeepLength");
    m_chkKeepLength->setToolTip("Write exactly as many frames as the input has, instead of whole seconds (at least 6)");
    connect(command1, &QPushButton::clicked, this, [this] { runSimulation(); });
    connect(cmdLoad, &QPushButton::clicked, this, [this] { loadUserProfile(); });
    // Audrin reads profiles only; its Save button has nothing to do.
    connect(cmdSoundAdapt, &QPushButton::clicked, this, [this] { soundAdapt(); });
    connect(command2, &QPushButton::clicked, this, [this] { openBatch(); });

    auto* buttons = new QGridLayout;
    buttons->addWidget(command1, 0, 0);
    buttons->addWidget(cmdLoad, 0, 1);
    buttons->addWidget(cmdSave, 0, 2);
    buttons->addWidget(cmdSoundAdapt, 1, 0);
    buttons->addWidget(command2, 1, 1);
    buttons->addWidget(m_chkMatchLevel, 1, 2);
    buttons->addWidget(m_chkKeepLength, 2, 2);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addLayout(buttons);
    layout->addWidget(workFolderLine(true));

    // Form load: the six rows start at 10, combo text first, then the sliders.
    for (const AudiogramRow* row : {&m_500, &m_1k, &m_2k, &m_4k, &m_8k, &m_loud}) {
        for (int i = 1; i <= 10; ++i) row->combo->addItem(QString::number(i));
    }
    for (const AudiogramRow* row : {&m_500, &m_1k, &m_2k, &m_4k, &m_8k, &m_loud}) setComboText(row->combo, "10");
    for (const AudiogramRow* row : {&m_500, &m_1k, &m_2k, &m_4k, &m_8k, &m_loud}) row->slider->setValue(10);

    m_tabs->setCurrentIndex(2);
    nameControls();
    focusTabBarAtStart(m_tabs);

    adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

frmParam::~frmParam() = default;

std::string adaptedSoundQuestion(const std::string& path) {
    return "The adapted sound was written to " + path + ".\nDo you want to play it?";
}

frmResult* frmParam::resultWindow() const { return m_result; }
frmBatch* frmParam::batchWindow() const { return m_batch; }

QWidget* frmParam::buildSubjectiveTab() {
    auto* page = new QWidget;
    m_optCond = option("Conductive", "optCond");
    m_optSens = option("SensoriNeural", "optSens");
    m_option1 = option("Customized Freq Attenuation", "Option1");
    m_scrCond = severityBar("ScrCond");
    m_scrSens = severityBar("ScrSens");

    // One group for the three options; none is chosen until the user or a
    // profile chooses one.
    auto* group = new QButtonGroup(page);
    group->setExclusive(true);
    group->addButton(m_optCond);
    group->addButton(m_optSens);
    group->addButton(m_option1);

    connect(m_optCond, &QRadioButton::toggled, this, [this](bool on) {
        if (on) onCondChosen();
    });
    connect(m_optSens, &QRadioButton::toggled, this, [this](bool on) {
        if (on) onSensChosen();
    });
    connect(m_option1, &QRadioButton::toggled, this, [this](bool on) {
        if (on) onCustomChosen();
    });
    connect(m_scrCond, &QScrollBar::valueChanged, this, &frmParam::onScrCondChanged);
    connect(m_scrSens, &QScrollBar::valueChanged, this, &frmParam::onScrSensChanged);

    auto* grid = new QGridLayout(page);
    grid->addWidget(label("Mild", "Label7"), 0, 1, Qt::AlignLeft);
    grid->addWidget(label("Severe", "Label8"), 0, 1, Qt::AlignRight);
    grid->addWidget(m_optCond, 1, 0);
    grid->addWidget(m_scrCond, 1, 1);
    grid->addWidget(valueLabel(m_scrCond, "lblScrCond"), 1, 2);
    grid->addWidget(m_optSens, 2, 0);
    grid->addWidget(m_scrSens, 2, 1);
    grid->addWidget(valueLabel(m_scrSens, "lblScrSens"), 2, 2);
    grid->addWidget(m_option1, 3, 0, 1, 2);
    grid->setRowStretch(4, 1);
    return page;
}

QSlider* frmParam::makeSlider(const char* name, int minimum, int maximum, int value) {
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setObjectName(name);
    slider->setRange(minimum, maximum);
    slider->setSingleStep(1);
    slider->setPageStep(5);
    slider->setTickInterval(1);
    slider->setTickPosition(QSlider::TicksBelow);
    slider->setValue(value);
    slider->setMinimumWidth(220);
    return slider;
}

QWidget* frmParam::buildAudiogramTab() {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    struct Spec {
        AudiogramRow* row;
        const char* caption;
        const char* combo;
        const char* slider;
    };
    const Spec rows[] = {
        {&m_500, "500 Hz", "cmb500", "sld500"},   {&m_1k, "1000 Hz", "cmb1k", "sld1k"},
        {&m_2k, "2000 Hz", "cmb2k", "sld2k"},     {&m_4k, "4000 Hz", "cmb4k", "sld4k"},
        {&m_8k, "8000 Hz", "cmb8k", "sld8k"},     {&m_loud, "Loudness", "cmbLoud", "sldLoud"},
    };
    int r = 0;
    for (const Spec& entry : rows) {
        auto* combo = new QComboBox;
        combo->setObjectName(entry.combo);
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->setMinimumContentsLength(3);
        entry.row->combo = combo;
        entry.row->slider = makeSlider(entry.slider, 1, 10, 1);
        grid->addWidget(labelFor(label(entry.caption), combo), r, 0);
        grid->addWidget(combo, r, 1);
        grid->addWidget(entry.row->slider, r, 2);
        pairRow(*entry.row);
        ++r;
    }
    grid->setRowStretch(r, 1);

    // The chart follows the five audiogram sliders however they move.
    m_chart = new AudiogramChart;
    grid->addWidget(m_chart, 0, 3, r + 1, 1);
    grid->setColumnStretch(3, 1);
    for (const AudiogramRow* row : {&m_500, &m_1k, &m_2k, &m_4k, &m_8k})
        connect(row->slider, &QSlider::valueChanged, this, [this] { updateChart(); });
    return page;
}

QWidget* frmParam::buildProcessingTab() {
    auto* page = new QWidget;
    m_sldLeftFreq = makeSlider("sldLeftFreq", 0, 10, 0);
    m_sldRightFreq = makeSlider("sldRightFreq", 0, 10, 0);
    m_sldLeft = makeSlider("sldLeft", 0, 10, 10);
    m_sldRight = makeSlider("sldRight", 0, 10, 10);
    m_chkSmearing = new QCheckBox("Smearing");
    m_chkSmearing->setObjectName("chkSmearing");

    // Plain captions shown in bold: the label texts stay exactly the captions.
    auto* filtering = label("Filtering", "Label1");
    auto* attenuation = label("Attenuation", "Label12");
    for (QLabel* heading : {filtering, attenuation}) {
        QFont font = heading->font();
        font.setBold(true);
        heading->setFont(font);
    }
    auto* grid = new QGridLayout(page);
    grid->addWidget(filtering, 0, 0, 1, 2);
    grid->addWidget(labelFor(label("Lower CutOff (in kHz)"), m_sldLeftFreq), 1, 0);
    grid->addWidget(m_sldLeftFreq, 1, 1);
    grid->addWidget(valueLabel(m_sldLeftFreq, "lblLeftFreq", " kHz"), 1, 2);
    grid->addWidget(labelFor(label("Upper CutOff (in KHz)"), m_sldRightFreq), 2, 0);
    grid->addWidget(m_sldRightFreq, 2, 1);
    grid->addWidget(valueLabel(m_sldRightFreq, "lblRightFreq", " kHz"), 2, 2);
    grid->addWidget(attenuation, 3, 0, 1, 2);
    grid->addWidget(labelFor(label("Left Channel"), m_sldLeft), 4, 0);
    grid->addWidget(m_sldLeft, 4, 1);
    grid->addWidget(valueLabel(m_sldLeft, "lblLeft"), 4, 2);
    grid->addWidget(labelFor(label("Right Channel"), m_sldRight), 5, 0);
    grid->addWidget(m_sldRight, 5, 1);
    grid->addWidget(valueLabel(m_sldRight, "lblRight"), 5, 2);
    grid->addWidget(m_chkSmearing, 6, 0, 1, 2);

    // Which filter the simulations run: the corrected one unless results made
    // with the original block filter must be reproduced.
    m_optFilterCorrected = option("corrected", "optFilterCorrected");
    m_optFilterOriginal = option("original", "optFilterOriginal");
    m_optFilterCorrected->setAccessibleName("Block filter: corrected");
    m_optFilterOriginal->setAccessibleName("Block filter: original");
    m_optFilterCorrected->setToolTip("The bands as one filter and real smearing: each band's loss as the audiogram says");
    m_optFilterOriginal->setToolTip("The first block filter, byte for byte, to reproduce results made with it");
    auto* filters = new QButtonGroup(page);
    filters->addButton(m_optFilterCorrected);
    filters->addButton(m_optFilterOriginal);
    m_optFilterCorrected->setChecked(true);
    auto* filterLabel = label("Block filter:", "lblBlockFilter");
    filterLabel->setBuddy(m_optFilterCorrected);
    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(m_optFilterCorrected);
    filterRow->addWidget(m_optFilterOriginal);
    filterRow->addStretch(1);
    grid->addWidget(filterLabel, 7, 0);
    grid->addLayout(filterRow, 7, 1, 1, 2);
    grid->setRowStretch(8, 1);
    return page;
}

void frmParam::nameControls() {
    makeScaleAccessible(m_scrCond, "Conductive severity",
                        [](int v) { return QString("%1 of 10, from mild to severe").arg(v); });
    makeScaleAccessible(m_scrSens, "SensoriNeural severity",
                        [](int v) { return QString("%1 of 10, from mild to severe").arg(v); });
    // An audiogram level below 10 is 10 dB of loss a step, as the chart draws it.
    auto hearingLevel = [](int v) {
        return QString("level %1 of 10, %2 dB of loss").arg(v).arg(AudiogramChart::lossDb(v));
    };
    const std::pair<AudiogramRow*, const char*> rows[] = {
        {&m_500, "500 Hz"}, {&m_1k, "1000 Hz"}, {&m_2k, "2000 Hz"}, {&m_4k, "4000 Hz"}, {&m_8k, "8000 Hz"},
    };
    for (const auto& [row, name] : rows) makeScaleAccessible(row->slider, QString(name) + " level", hearingLevel);
    makeScaleAccessible(m_loud.slider, "Loudness level", [](int v) { return QString("level %1 of 10").arg(v); });
    makeScaleAccessible(m_sldLeftFreq, "Lower CutOff (in kHz)", withUnit("kHz"));
    makeScaleAccessible(m_sldRightFreq, "Upper CutOff (in KHz)", withUnit("kHz"));
    makeScaleAccessible(m_sldLeft, "Left Channel attenuation", hearingLevel);
    makeScaleAccessible(m_sldRight, "Right Channel attenuation", hearingLevel);
}

void frmParam::pairRow(const AudiogramRow& row) {
    // Each direction feeds the other once and then stops, because the second
    // assignment gives each control the value it already has.
    connect(row.combo, &QComboBox::editTextChanged, this, [this, row] { applyComboText(row); });
    connect(row.combo, &QComboBox::activated, this, [this, row] { applyComboText(row); });
    connect(row.slider, &QSlider::valueChanged, this, [this, row](int value) {
        setComboText(row.combo, QString::number(value));
    });
    // A click on the slider shows its value even when the value stays.
    connect(row.slider, &QSlider::sliderPressed, this, [this, row] {
        setComboText(row.combo, QString::number(row.slider->value()));
    });
}

void frmParam::updateChart() {
    m_chart->setLevels({m_500.slider->value(), m_1k.slider->value(), m_2k.slider->value(), m_4k.slider->value(),
                        m_8k.slider->value()});
}

void frmParam::applyComboText(const AudiogramRow& row) {
    const QString text = row.combo->currentText();
    const auto value = audiogramSliderValue(ss(text), row.slider->minimum(), row.slider->maximum());
    if (!value) return;  // not a number: the slider stays as it is
    row.slider->setValue(*value);
    // A number the slider cannot show (such as "0" from ScrSens at 10) is shown
    // as the value the slider took, so the box never disagrees with the sound.
    setComboText(row.combo, QString::number(*value));
}

void frmParam::setComboText(QComboBox* combo, const QString& text) {
    if (combo->currentText() != text) combo->setEditText(text);
}

void frmParam::ResetHearingControls() {
    for (const AudiogramRow* row : {&m_loud, &m_500, &m_1k, &m_2k, &m_4k, &m_8k}) {
        setComboText(row->combo, "10");
        row->slider->setValue(10);
    }
    m_sldLeftFreq->setValue(0);
    m_sldRightFreq->setValue(0);
    m_sldLeft->setValue(10);
    m_sldRight->setValue(10);
    m_chkSmearing->setChecked(false);
}

void frmParam::onCondChosen() {
    ResetHearingControls();
    m_scrCond->setEnabled(true);
    m_scrSens->setEnabled(false);
}

void frmParam::onSensChosen() {
    ResetHearingControls();
    m_scrCond->setEnabled(false);
    m_scrSens->setEnabled(true);
}

void frmParam::onCustomChosen() { ResetHearingControls(); }

void frmParam::onScrCondChanged(int value) { setComboText(m_loud.combo, QString::number(conductiveLoudness(value))); }

void frmParam::onScrSensChanged(int value) {
    const auto levels = sensorineuralLevels(value);
    const AudiogramRow* rows[] = {&m_500, &m_1k, &m_2k, &m_4k, &m_8k};
    for (std::size_t i = 0; i < levels.size(); ++i) setComboText(rows[i]->combo, QString::number(levels[i]));
    m_chkSmearing->setChecked(true);
}

void frmParam::loadUserProfile() {
    m_profile.load(*m_dialog, *m_messages);
    readProfile();
    m_tabs->setCurrentIndex(1);
}

void frmParam::loadProfileFile(const std::string& path) {
    m_profile.loadFile(path);
    readProfile();
}

void frmParam::readProfile() {
    const ProfileDocument& document = m_profile.document();
    ResetHearingControls();

    if (document.firstChildName("//User/Auditory") == std::optional<std::string>("Disease")) {
        const auto name = document.text("//User/Auditory/Disease/Name");
        const auto severity = document.int16("//User/Auditory/Disease/Severity");
        // The scroll bar's mapping is applied even when the bar already shows the
        // profile's severity, so loading the same profile twice gives the same form.
        auto setSeverity = [&](QScrollBar* bar, void (frmParam::*changed)(int)) {
            if (!severity || *severity < bar->minimum() || *severity > bar->maximum()) return;
            if (bar->value() != *severity) {
                bar->setValue(*severity);
            } else {
                (this->*changed)(*severity);
            }
        };
        if (name == std::optional<std::string>("Conductive")) {
            m_optCond->setChecked(true);
            setSeverity(m_scrCond, &frmParam::onScrCondChanged);
        } else if (name == std::optional<std::string>("SensoriNeural")) {
            m_optSens->setChecked(true);
            setSeverity(m_scrSens, &frmParam::onScrSensChanged);
        }
    }

    const std::pair<const char*, const AudiogramRow*> rows[] = {
        {"//User/Auditory/halfK", &m_500}, {"//User/Auditory/oneK", &m_1k}, {"//User/Auditory/twoK", &m_2k},
        {"//User/Auditory/fourK", &m_4k},  {"//User/Auditory/eightK", &m_8k},
    };
    for (const auto& [path, row] : rows) {
        const auto text = document.text(path);
        if (!text) continue;
        setComboText(row->combo, qs(*text));
        applyComboText(*row);
    }
}

HearingSettings frmParam::hearingSettings() const {
    HearingSettings settings;
    if (m_option1->isChecked()) {
        settings.path = HearingPath::Audiogram;
    } else if (m_optSens->isChecked()) {
        settings.path = HearingPath::Sensorineural;
    } else if (m_optCond->isChecked()) {
        settings.path = HearingPath::Conductive;
    }
    settings.audiogram = {m_500.slider->value(), m_1k.slider->value(), m_2k.slider->value(), m_4k.slider->value(),
                          m_8k.slider->value()};
    settings.loudness = m_loud.slider->value();
    settings.severity = static_cast<std::int16_t>(m_scrSens->value());
    settings.smearing = m_chkSmearing->isChecked();
    settings.lowCutoffKHz = m_sldLeftFreq->value();
    settings.highCutoffKHz = m_sldRightFreq->value();
    settings.leftLevel = m_sldLeft->value();
    settings.rightLevel = m_sldRight->value();
    settings.blockFilter = m_optFilterOriginal->isChecked() ? BlockFilterKind::Original : BlockFilterKind::Corrected;
    settings.keepLength = m_chkKeepLength->isChecked();
    return settings;
}

namespace {

// Starts the progress display and finishes it however the work ends.
class ProgressScope {
public:
    ProgressScope(ProgressService& progress, const std::string& label) : m_progress(progress) {
        m_progress.start(label);
    }
    ~ProgressScope() { m_progress.finish(); }
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;

private:
    ProgressService& m_progress;
};

}  // namespace

bool frmParam::reportSoundError(const std::exception& error, const std::string& inputPath) {
    if (const auto* reader = dynamic_cast<const WavReaderError*>(&error)) {
        // The designer's settings stay; only this sound is refused.
        m_messages->showMessage("\"" + inputPath + "\" cannot be used: " + reader->description() + " (error " +
                                    std::to_string(reader->number()) + ")",
                                "Audrin Simulator", MessageIcon::Error);
        return true;
    }
    if (dynamic_cast<const FileError*>(&error)) {
        // The output name may be relative: say which folder it was meant for.
        std::error_code ec;
        const std::string folder =
            std::filesystem::absolute(frmResult::simulatedFile(), ec).parent_path().string();
        m_messages->showMessage("The simulated sound was not saved: " + std::string(error.what()) +
                                    (folder.empty() ? std::string() : "\n(in the folder " + folder + ")"),
                                "Audrin Simulator", MessageIcon::Error);
        return true;
    }
    return false;
}

void frmParam::runSimulation() {
    m_dialog->setFilter(SoundFileFilter);
    m_dialog->showOpen();
    const std::string input = m_dialog->fileName();
    if (input.empty()) {
        m_messages->showMessage("No File Selected !!", "Error", MessageIcon::Error);
        return;
    }

    SimulationCallbacks callbacks;
    callbacks.askYesNo = [this](const std::string& text, const std::string& title) {
        return m_messages->askYesNo(text, title);
    };
    callbacks.progress = [this](std::int64_t done, std::int64_t total) {
        return m_progress->update(total > 0 ? static_cast<double>(done) / total : 1.0);
    };
    SimulationOutcome outcome = SimulationOutcome::NotOpened;
    const HearingSettings settings = hearingSettings();
    try {
        ProgressScope scope(*m_progress, "Simulating " + fileTitle(input) + " ...");
        outcome = RunHearingSimulation(*m_engine, settings, input, frmResult::simulatedFile(), callbacks,
                                       m_chkMatchLevel->isChecked());
    } catch (const std::exception& error) {
        if (!reportSoundError(error, input)) throw;
        return;
    }
    // A cancelled run wrote nothing: the last result stays as it was.
    if (outcome == SimulationOutcome::Cancelled) return;
    showResult(input, filterNoteFor(settings));
}

void frmParam::soundAdapt() {
    m_dialog->setFilter(SoundFileFilter);
    m_dialog->showOpen();
    const std::string input = m_dialog->fileName();
    if (input.empty()) {
        m_messages->showMessage(NoFileSelectedText, AdaptMessageTitle, MessageIcon::Error);
        return;
    }
    AdaptSettings adapt{2, 0.5, 0.9, 0.5};
    adapt.rule = hearingSettings().blockFilter;
    adapt.keepLength = m_chkKeepLength->isChecked();
    const std::string output = frmResult::simulatedFile();
    try {
        if (!AdaptSound(*m_engine, input, adapt, output, m_chkMatchLevel->isChecked())) {
            m_messages->showMessage(NoFileSelectedText, AdaptMessageTitle, MessageIcon::Error);
            return;
        }
    } catch (const std::exception& error) {
        if (!reportSoundError(error, input)) throw;
        return;
    }
    // Say where the adapted sound went, and offer to listen to it.
    std::error_code ec;
    const std::string written = std::filesystem::absolute(output, ec).string();
    if (m_messages->askYesNo(adaptedSoundQuestion(written.empty() ? output : written),
                             AdaptMessageTitle))
        showResult(input, adaptNoteFor(adapt.rule));
}

void frmParam::openBatch() {
    if (!m_batch) {
        m_batch = new frmBatch(m_services);
        // The batch follows this form's filter choice; once the form is gone,
        // the last choice it had.
        QPointer<frmParam> self(this);
        auto last = std::make_shared<BlockFilterKind>(hearingSettings().blockFilter);
        m_batch->setBlockFilterSource([self, last] {
            if (self) *last = self->hearingSettings().blockFilter;
            return *last;
        });
    }
    // Beside this window, not modal.
    m_batch->move(frameGeometry().right() + 8, frameGeometry().top());
    m_batch->show();
    m_batch->raise();
}

std::string filterCaption(BlockFilterKind filter) {
    return filter == BlockFilterKind::Original ? "Simulated with the original block filter"
                                               : "Simulated with the corrected filter";
}

std::string filterNoteFor(const HearingSettings& settings) {
    switch (settings.path) {
    case HearingPath::Audiogram:
    case HearingPath::Sensorineural:
        return filterCaption(settings.blockFilter);
    case HearingPath::Conductive:
        return "Conductive loss: the loudness only, no filter";
    case HearingPath::None:
        break;
    }
    return "No kind of hearing loss chosen: the sound as loaded";
}

std::string adaptNoteFor(BlockFilterKind rule) {
    return rule == BlockFilterKind::Original ? "Sound Adapt, original rule (the left channel keeps its loudest peak)"
                                             : "Sound Adapt: each window by its own peak";
}

void frmParam::showResult(const std::string& inputPath, const std::string& filterNote) {
    if (!m_result) {
        // The result window reads the dialog's name when "Original Audio" is
        // chosen; it may outlive this form, so it keeps the last name it saw.
        QPointer<frmParam> self(this);
        auto lastInput = std::make_shared<std::string>(inputPath);
        m_result = new frmResult([self, lastInput] {
            if (self) *lastInput = self->commonDialog().fileName();
            return *lastInput;
        });
    }
    const std::string simulated = frmResult::simulatedFile();
    m_result->showSounds(inputPath, simulated);
    m_result->setFilterNote(filterNote);
    m_result->show();
    m_result->raise();
    m_result->setURL(simulated);
}

}  // namespace velmora::audrin
