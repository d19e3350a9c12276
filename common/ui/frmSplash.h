#pragma once
// The start-up window of each simulator: after 1.5 s, a key press or a click it
// opens the program's "Describe User" form, exactly once, and closes itself.

#include <functional>

#include <QLabel>
#include <QTimer>
#include <QWidget>

#include "common/ui/ProgramArt.h"

namespace velmora {

class frmSplash : public QWidget {
    Q_OBJECT
public:
    enum class ReactingPicture { None, Picture1, Picture2 };

    struct Settings {
        QString programName;    // shown large, e.g. "Movra"
        QString subtitle;       // e.g. "Motor Impairment Simulator"
        QString version;        // lblVersion, e.g. "Version: 2.0"
        ProgramArtKind art = ProgramArtKind::Suite;
        ReactingPicture reacting = ReactingPicture::None;
    };
    using FormFactory = std::function<QWidget*()>;

    frmSplash(Settings settings, FormFactory openForm, QWidget* parent = nullptr);

    // The form opened by the splash, or null while it has not been opened.
    QWidget* openedForm() const { return m_form; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void leave();

    FormFactory m_openForm;
    QTimer* m_timer = nullptr;
    QWidget* m_frame = nullptr;
    QLabel* m_picture1 = nullptr;
    QLabel* m_picture2 = nullptr;
    ReactingPicture m_reacting;
    QWidget* m_form = nullptr;
    bool m_left = false;
};

}  // namespace velmora
