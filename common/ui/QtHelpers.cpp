#include "common/ui/QtHelpers.h"

#include <QApplication>
#include <QGuiApplication>

#include "common/core/ProgramFolder.h"

namespace velmora {

void initProgram(QApplication& app, const char* argv0, const QString& name) {
    initProgramFolder(argv0);
    app.setApplicationName(name);
    app.setOrganizationName("Corvanel");
}

bool hasDisplay() {
    const QString platform = QGuiApplication::platformName();
    return platform != "offscreen" && platform != "minimal";
}

}  // namespace velmora
