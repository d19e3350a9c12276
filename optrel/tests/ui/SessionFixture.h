#pragma once
// The Describe User form over a temporary program folder holding the screen
// template, with ways to bring a picture and to act on the simulation window as
// a designer does: pointer moves, double-clicks and keys.

#include <string>

#include <QImage>
#include <QMouseEvent>
#include <QTest>

#include "common/core/ProgramFolder.h"
#include "common/core/TextFile.h"
#include "common/screen/import/ImageImport.h"
#include "common/testsupport/Fixtures.h"
#include "common/testsupport/TempDir.h"
#include "optrel/tests/ui/FormFixture.h"
#include "optrel/ui/frmScreen.h"

namespace velmora::optrel::test {

// A busy picture, so that every effect changes it.
inline velmora::test::Rgb busyColour(int x, int y) {
    return {std::uint8_t((x * 7 + y) & 0xFF), std::uint8_t((y * 5) & 0xFF), std::uint8_t((x ^ y) & 0xFF)};
}

class SessionFixture : public FormFixture {
protected:
    velmora::test::TempDir dir;
    std::string previousFolder = programFolder();

    SessionFixture() {
        setProgramFolder(dir.path().string());
        dir.write("Scene0.bmp", velmora::test::makeBmp24(1280, 800, velmora::test::Rgb{0, 0, 0}));
    }
    ~SessionFixture() override { setProgramFolder(previousFolder); }

    std::string workImage() const { return dir.file("Result.bmp"); }
    std::string workBytes() const { return readFileBytes(workImage()); }

    // A picture file of the given size in the busy colours.
    std::string busyPicture(const std::string& name, int width, int height) {
        return dir.write(name, velmora::test::makeBmp24(width, height, busyColour));
    }
    // The work-image bytes that preparing `file` (or `picture`) with `fit` gives.
    std::string preparedBytes(const std::string& file, PictureFit fit = PictureFit::KeepTopLeft) {
        ScreenImage image;
        importScreenImage(image, file, dir.file("expected.bmp"), fit);
        return readFileBytes(dir.file("expected.bmp"));
    }
    std::string preparedBytes(const QImage& picture, PictureFit fit = PictureFit::KeepTopLeft) {
        ScreenImage image;
        importScreenImage(image, picture, dir.file("expected.bmp"), fit);
        return readFileBytes(dir.file("expected.bmp"));
    }

    // "Demonstrate Simulation" with the given picture.
    frmScreen* demonstrate(const std::string& file) {
        dialog.queueChoice(file);
        click("Command3");
        return form.screenWindow();
    }

    static void moveMouse(frmScreen* screen, QPoint position) {
        QWidget* area = screen->pictureArea();
        QMouseEvent move(QEvent::MouseMove, QPointF(position), QPointF(area->mapToGlobal(position)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(area, &move);
    }
    static void doubleClick(frmScreen* screen, QPoint at) {
        moveMouse(screen, at);
        QTest::mouseDClick(screen->pictureArea(), Qt::LeftButton, Qt::NoModifier, at);
    }
    // The same pixels, whatever the image formats.
    static bool samePixels(const QImage& a, const QImage& b) {
        return a.convertToFormat(QImage::Format_RGB32) == b.convertToFormat(QImage::Format_RGB32);
    }
    static QImage pictureOf(const std::string& bytes) {
        return QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()), int(bytes.size()), "BMP");
    }
};

}  // namespace velmora::optrel::test
