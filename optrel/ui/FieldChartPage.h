#pragma once
// The "Field Chart" page of Describe User: a perimetry chart per eye, the
// screen's width (or diagonal) and the viewing distance that place it on the
// picture, and whether the simulation window shows the tested area. Its values
// join the visual settings and the profile's visual section.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include <QWidget>

#include "common/core/Dialogs.h"
#include "common/core/ProfileDocument.h"
#include "common/core/ProfileSession.h"
#include "optrel/core/FieldChartEffect.h"

class QCheckBox;
class QDoubleSpinBox;
class QLabel;

namespace velmora::optrel {

enum class Eye { Left = 0, Right = 1 };

class FieldChartPage : public QWidget {
    Q_OBJECT
public:
    FieldChartPage(FileDialogService& dialog, MessageService& messages, QWidget* parent = nullptr);

    FieldChartSettings settings() const;
    // "Show the tested area over the picture" is ticked and a chart is in use.
    bool showsExtent() const;

    // Reads the chart at path for the eye, as choosing it does. A chart that
    // cannot be read is named in a message with the reason (its line) and the
    // eye keeps what it had; false then.
    bool loadChart(Eye eye, const std::string& path);
    void clearChart(Eye eye);

    // The page's elements of the profile's visual section and their texts.
    std::vector<ProfileValue> profileValues() const;
    // Takes what the document holds; a missing or unusable element changes nothing.
    void readProfile(const ProfileDocument& document);

signals:
    void changed();

private:
    void chooseChart(Eye eye);
    void setChart(Eye eye, std::optional<FieldChart> chart, const std::string& name);
    void widthChanged();
    void diagonalChanged();
    void showCalibration();

    FileDialogService& m_dialog;
    MessageService& m_messages;
    std::array<std::optional<FieldChart>, 2> m_charts;
    bool m_syncing = false;

    QCheckBox* m_shown = nullptr;
    std::array<QLabel*, 2> m_chartLabels{};
    QDoubleSpinBox* m_width = nullptr;
    QDoubleSpinBox* m_diagonal = nullptr;
    QDoubleSpinBox* m_distance = nullptr;
    QLabel* m_calibration = nullptr;
    QCheckBox* m_showExtent = nullptr;
};

}  // namespace velmora::optrel
