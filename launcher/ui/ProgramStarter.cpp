#include "launcher/ui/ProgramStarter.h"

#include <QFileInfo>
#include <QProcess>

namespace velmora {

bool DetachedProgramStarter::start(const std::string& program, const std::string& workingDirectory) {
    const QString path = QString::fromStdString(program);
    if (!QFileInfo(path).isExecutable()) return false;
    return QProcess::startDetached(path, {}, QString::fromStdString(workingDirectory));
}

}  // namespace velmora
