#pragma once
// Small Qt helpers shared by the programs.

#include <string>

#include <QString>

class QApplication;
class QWidget;

namespace velmora {

inline QString qs(const std::string& text) { return QString::fromStdString(text); }
inline std::string ss(const QString& text) { return text.toStdString(); }

// Common start-up of a window program: program folder, application name.
void initProgram(QApplication& app, const char* argv0, const QString& name);

// True when a display is there to show windows on.
bool hasDisplay();

}  // namespace velmora
