#pragma once
// A Describe User form over a temporary program folder that holds Movra's data
// files, with scripted dialogs and a scripted random source.

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>
#include <string>

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include "common/core/ProgramFolder.h"
#include "common/core/TextFile.h"
#include "common/testsupport/Fixtures.h"
#include "common/testsupport/QtTestApp.h"
#include "common/testsupport/ScriptedDialogs.h"
#include "common/testsupport/ScriptedSource.h"
#include "common/testsupport/TempDir.h"
#include "movra/ui/MovraRunState.h"
#include "movra/ui/frmParam.h"
#include "movra/ui/frmPath.h"

namespace velmora::movra::test {

using namespace velmora::test;

class MovraUiTest : public ::testing::Test {
protected:
    QApplication& app = qtApp();
    TempDir dir;
    ScriptedMessages messages;
    ScriptedFileDialog dialog;
    // Cycles; the polar method accepts (-0.4, 0.2) at once.
    ScriptedSource source{0.3f, 0.6f, 0.45f, 0.55f};
    std::unique_ptr<frmParam> form;

    void SetUp() override {
        namespace fs = std::filesystem;
        const fs::path data = sourceDataFile("movra");
        for (const char* name : {"ROMW.txt", "ROMFA.txt", "Config.txt"}) fs::copy_file(data / name, dir.path() / name);
        fs::copy(data / "DefaultProfiles", dir.path() / "DefaultProfiles", fs::copy_options::recursive);
        fs::copy_file(fs::path(sourceDataFile("common")) / "DemoUser.xml", dir.path() / "DemoUser.xml");
        // The template whose headers every prepared interface image takes.
        dir.write("Scene0.bmp", makeBmp24(1280, 800, velmora::test::Rgb{255, 255, 255}));
        setProgramFolder(dir.path().string());
        form = std::make_unique<frmParam>(MovraServices{&messages, &dialog, &source});
    }

    void TearDown() override {
        form.reset();
        setProgramFolder(std::string());
    }

    template <typename T = QWidget>
    T* control(const char* name) const {
        T* found = form->findChild<T*>(name);
        if (!found) ADD_FAILURE() << "no control " << name;
        return found;
    }

    // What a user does: replaces the text of a list's edit line key by key,
    // focuses an option.
    void typeInto(const char* combo, const QString& text) {
        auto* box = control<QComboBox>(combo);
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, text);
    }
    static void focus(QWidget* widget, Qt::FocusReason reason = Qt::TabFocusReason) {
        QFocusEvent in(QEvent::FocusIn, reason);
        QApplication::sendEvent(widget, &in);
    }
    // A drag of the slider to `position`, released there.
    static void dragTo(QSlider* slider, int position) {
        slider->setSliderDown(true);
        slider->setSliderPosition(position);
        slider->setSliderDown(false);
    }

    std::string inDir(const std::string& name) const { return dir.file(name); }
    std::string writeProfile(const std::string& name, const std::string& general, const std::string& mobility) {
        return dir.write(name, "<?xml version=\"1.0\"?>\n<User><General>" + general + "</General><Mobility>" +
                                   mobility + "</Mobility></User>\n");
    }
    // A small interface picture that the preparation centres on the screen.
    std::string writePicture(const std::string& name) {
        return dir.write(name, makeBmp24(64, 40, velmora::test::Rgb{10, 120, 200}));
    }
};

// The Describe User form with the sample interface beside it, ready to run
// the simulation.
class SimulationWindowTest : public MovraUiTest {
protected:
    void SetUp() override {
        MovraUiTest::SetUp();
        namespace fs = std::filesystem;
        for (const char* name : {"SampleInterface.bmp", "SampleInterface.txt", "SampleInterface.xml"}) {
            fs::copy_file(fs::path(sourceDataFile("movra/samples")) / name, dir.path() / name);
        }
    }

    // "Run Simulation" with the sample picture and the given layout choices.
    frmPath* runSimulation(std::initializer_list<std::optional<std::string>> layoutChoices) {
        dialog.queueChoice(inDir("SampleInterface.bmp"));
        for (const auto& choice : layoutChoices) dialog.queueChoice(choice);
        form->runSimulation();
        frmPath* window = form->pathWindow();
        // Mouse events reach a window only once it is exposed.
        if (window && !QTest::qWaitForWindowExposed(window)) ADD_FAILURE() << "window not exposed";
        return window;
    }

    std::vector<std::string> errorLines() const {
        return fileExists(dataFile("/Errors.txt")) ? readLines(dataFile("/Errors.txt")) : std::vector<std::string>{};
    }

    PointerState& pointer() { return form->runState().pointer(); }

    // The platform's double-click: press, release, double-click, release.
    static void doubleClickAt(QWidget* window, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseClick(window, button, Qt::NoModifier, at);
        QTest::mouseDClick(window, button, Qt::NoModifier, at);
        QTest::mouseRelease(window, button, Qt::NoModifier, at);
    }
};

}  // namespace velmora::movra::test
