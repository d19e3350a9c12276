#include "optrel/ui/FieldChartPage.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/core/NumberText.h"
#include "common/core/ProgramFolder.h"
#include "common/screen/mdlBitmap.h"
#include "common/ui/NamedControls.h"

namespace velmora::optrel {

namespace {

constexpr const char* kChartFilter = "Field Chart (*.csv)|*.csv";
constexpr const char* kTitle = "Field Chart";
const char* eyeWord(Eye eye) { return eye == Eye::Left ? "left" : "right"; }
const char* eyeName(Eye eye) { return eye == Eye::Left ? "Left" : "Right"; }

// The profile's elements.
constexpr const char* kShown = "//User/Visual/FieldChart/Shown";
constexpr const char* kLeftEye = "//User/Visual/FieldChart/LeftEye";
constexpr const char* kRightEye = "//User/Visual/FieldChart/RightEye";
constexpr const char* kWidth = "//User/Visual/FieldChart/ScreenWidthCm";
constexpr const char* kDistance = "//User/Visual/FieldChart/ViewingDistanceCm";
constexpr const char* kShowExtent = "//User/Visual/FieldChart/ShowExtent";

QDoubleSpinBox* centimetres(const char* name, double minimum, double maximum, double value, const char* suffix) {
    auto* box = new QDoubleSpinBox;
    box->setObjectName(name);
    box->setRange(minimum, maximum);
    box->setDecimals(1);
    box->setSingleStep(1);
    box->setValue(value);
    box->setSuffix(suffix);
    box->setKeyboardTracking(false);
    return box;
}

std::string summary(const FieldChart& chart, const std::string& name) {
    double worst = 0;
    for (const FieldTestPoint& p : chart.points()) worst = std::max(worst, p.lossDb);
    return name + ": " + std::to_string(chart.points().size()) + " test points, loss up to " +
           decimalText(std::round(worst * 10) / 10) + " dB";
}

}  // namespace

FieldChartPage::FieldChartPage(FileDialogService& dialog, MessageService& messages, QWidget* parent)
    : QWidget(parent), m_dialog(dialog), m_messages(messages) {
    setObjectName("FieldChartPage");
    auto* layout = new QVBoxLayout(this);

    m_shown = checkBox("Field chart (perimetry)", "chkFieldChart");
    m_shown->setToolTip("Draw each location's loss from the charts around the gaze point: blur, contrast loss and "
                        "dimming growing with the loss, nothing seen from 30 dB on; both eyes together see with "
                        "the better eye.");
    layout->addWidget(m_shown);

    auto* charts = new QGroupBox("Charts (CSV: x_deg,y_deg,loss_db; degrees from fixation, right and up positive)");
    charts->setObjectName("fraFieldCharts");
    auto* grid = new QGridLayout(charts);
    for (Eye eye : {Eye::Left, Eye::Right}) {
        const int row = int(eye);
        const QString which = eyeName(eye);
        auto* caption = label(which + " eye:");
        auto* status = label("no chart", "lblFieldChart" + which);
        status->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
        status->setFocusPolicy(Qt::TabFocus);
        status->setAccessibleName(which + " eye chart");
        m_chartLabels[std::size_t(row)] = status;
        auto* choose = button("Choose " + which + "...", "cmdFieldChart" + which);
        choose->setAccessibleName("Choose the " + which.toLower() + " eye's field chart");
        auto* clear = button("Clear", "cmdClearFieldChart" + which);
        clear->setAccessibleName("Clear the " + which.toLower() + " eye's field chart");
        connect(choose, &QPushButton::clicked, this, [this, eye] { chooseChart(eye); });
        connect(clear, &QPushButton::clicked, this, [this, eye] { clearChart(eye); });
        grid->addWidget(caption, row, 0);
        grid->addWidget(status, row, 1);
        grid->addWidget(choose, row, 2);
        grid->addWidget(clear, row, 3);
    }
    grid->setColumnStretch(1, 1);
    layout->addWidget(charts);

    auto* screen = new QGroupBox("Screen and viewing distance");
    screen->setObjectName("fraCalibration");
    auto* form = new QFormLayout(screen);
    const FieldCalibration standard;
    m_width = centimetres("spnScreenWidthCm", 1, 1000, standard.screenWidthCm, " cm");
    m_diagonal = centimetres("spnScreenDiagonalIn", 1, 400, 0, " in");
    m_distance = centimetres("spnViewingDistanceCm", 1, 1000, standard.viewingDistanceCm, " cm");
    auto* widthLabel = label("Screen &width:");
    widthLabel->setBuddy(m_width);
    auto* diagonalLabel = label("or its &diagonal (16:10):");
    diagonalLabel->setBuddy(m_diagonal);
    auto* distanceLabel = label("&Viewing distance:");
    distanceLabel->setBuddy(m_distance);
    m_width->setAccessibleName("Screen width in centimetres");
    m_diagonal->setAccessibleName("Screen diagonal in inches");
    m_distance->setAccessibleName("Viewing distance in centimetres");
    form->addRow(widthLabel, m_width);
    form->addRow(diagonalLabel, m_diagonal);
    form->addRow(distanceLabel, m_distance);
    m_calibration = label("", "lblFieldCalibration");
    m_calibration->setWordWrap(true);
    m_calibration->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    m_calibration->setFocusPolicy(Qt::TabFocus);
    m_calibration->setAccessibleName("Degrees on the screen");
    form->addRow(m_calibration);
    layout->addWidget(screen);

    m_showExtent = checkBox("Show the tested area over the picture", "chkShowFieldExtent");
    m_showExtent->setToolTip("Outline the charts' tested area and rings at 10, 20 and 30 degrees around the gaze point "
                             "in the simulation window.");
    layout->addWidget(m_showExtent);
    layout->addStretch(1);

    m_syncing = true;
    m_diagonal->setValue(standard.screenWidthCm / FieldCalibration::widthFromDiagonalInches(1));
    m_syncing = false;
    connect(m_width, &QDoubleSpinBox::valueChanged, this, [this] { widthChanged(); });
    connect(m_diagonal, &QDoubleSpinBox::valueChanged, this, [this] { diagonalChanged(); });
    connect(m_distance, &QDoubleSpinBox::valueChanged, this, [this] {
        showCalibration();
        emit changed();
    });
    connect(m_shown, &QCheckBox::toggled, this, [this] { emit changed(); });
    connect(m_showExtent, &QCheckBox::toggled, this, [this] { emit changed(); });
    showCalibration();
}

FieldChartSettings FieldChartPage::settings() const {
    FieldChartSettings s;
    s.shown = m_shown->isChecked();
    s.left = m_charts[0];
    s.right = m_charts[1];
    s.calibration = {m_width->value(), m_distance->value()};
    return s;
}

bool FieldChartPage::showsExtent() const { return m_showExtent->isChecked() && settings().active(); }

void FieldChartPage::chooseChart(Eye eye) {
    if (m_dialog.fileName().empty()) m_dialog.setFileName(dataFile("/FieldCharts/"));
    m_dialog.setFilter(kChartFilter, std::string(eyeName(eye)) + " Eye Field Chart");
    if (!m_dialog.showOpen() || m_dialog.fileName().empty()) return;
    if (loadChart(eye, m_dialog.fileName())) m_shown->setChecked(true);
}

bool FieldChartPage::loadChart(Eye eye, const std::string& path) {
    try {
        setChart(eye, readFieldChart(path), fileTitle(path));
        return true;
    } catch (const std::exception& error) {
        const bool kept = m_charts[std::size_t(eye)].has_value();
        m_messages.showMessage("The field chart \"" + path + "\" cannot be used: " + error.what() + ". The " +
                                   eyeWord(eye) + " eye " + (kept ? "keeps its chart." : "has no chart."),
                               kTitle, MessageIcon::Error);
        return false;
    }
}

void FieldChartPage::clearChart(Eye eye) { setChart(eye, std::nullopt, {}); }

void FieldChartPage::setChart(Eye eye, std::optional<FieldChart> chart, const std::string& name) {
    const std::size_t i = std::size_t(eye);
    m_charts[i] = std::move(chart);
    m_chartLabels[i]->setText(QString::fromStdString(m_charts[i] ? summary(*m_charts[i], name) : "no chart"));
    emit changed();
}

void FieldChartPage::widthChanged() {
    if (!m_syncing) {
        m_syncing = true;
        m_diagonal->setValue(m_width->value() / FieldCalibration::widthFromDiagonalInches(1));
        m_syncing = false;
    }
    showCalibration();
    emit changed();
}

void FieldChartPage::diagonalChanged() {
    if (m_syncing) return;
    m_syncing = true;
    m_width->setValue(FieldCalibration::widthFromDiagonalInches(m_diagonal->value()));
    m_syncing = false;
    showCalibration();
    emit changed();
}

void FieldChartPage::showCalibration() {
    const FieldCalibration cal{m_width->value(), m_distance->value()};
    auto degrees = [](double v) { return decimalText(std::round(v * 10) / 10); };
    const double across = cal.degreesAt(ScreenWidth / 2.0);
    const double down = cal.degreesAt(ScreenHeight / 2.0);
    m_calibration->setText(QString::fromStdString(
        "One degree near the gaze point is " + degrees(cal.pixelsPerDegree()) +
        " pixels; the 1280 x 800 picture spans " + degrees(2 * across) + " x " + degrees(2 * down) +
        " degrees (10 degrees from the gaze point: " + degrees(cal.pixelsAt(10)) + " pixels)."));
}

std::vector<ProfileValue> FieldChartPage::profileValues() const {
    return {
        {kShown, m_shown->isChecked() ? "1" : "0"},
        {kLeftEye, m_charts[0] ? m_charts[0]->text() : ""},
        {kRightEye, m_charts[1] ? m_charts[1]->text() : ""},
        {kWidth, decimalText(m_width->value())},
        {kDistance, decimalText(m_distance->value())},
        {kShowExtent, m_showExtent->isChecked() ? "1" : "0"},
    };
}

void FieldChartPage::readProfile(const ProfileDocument& doc) {
    for (const auto& [path, eye] : {std::pair{kLeftEye, Eye::Left}, std::pair{kRightEye, Eye::Right}}) {
        const std::optional<std::string> text = doc.text(path);
        if (!text || text->find_first_not_of(" \t\r\n") == std::string::npos) continue;
        try {
            setChart(eye, FieldChart::parse(*text), "from the profile");
        } catch (const std::exception&) {
            // A reader never stops on an error: an unusable chart changes nothing.
        }
    }
    auto setIfUsable = [](QDoubleSpinBox* box, std::optional<double> v) {
        if (v && *v >= box->minimum() && *v <= box->maximum()) box->setValue(*v);
    };
    setIfUsable(m_width, doc.number(kWidth));
    setIfUsable(m_distance, doc.number(kDistance));
    if (doc.number(kShown) == 1.0) m_shown->setChecked(true);
    if (doc.number(kShowExtent) == 1.0) m_showExtent->setChecked(true);
}

}  // namespace velmora::optrel
