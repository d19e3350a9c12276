#pragma once
// What "Capture Screen" takes a picture with. The Qt implementation grabs the
// whole primary screen once the program's windows are out of the way; tests pass
// a double that returns a picture of their own.

#include <QImage>

namespace velmora::optrel {

class ScreenCapture {
public:
    virtual ~ScreenCapture() = default;
    // The whole screen as it is now; a null image when it cannot be grabbed.
    virtual QImage grabScreen() = 0;
};

class QtScreenCapture : public ScreenCapture {
public:
    QImage grabScreen() override;
};

}  // namespace velmora::optrel
