#pragma once
// One QApplication for a widget test executable (offscreen under CTest).

class QApplication;

namespace velmora::test {

// Creates the application on first use and returns it.
QApplication& qtApp();

}  // namespace velmora::test
