// One double-click on the real simulation window, against the effects called by
// hand in the order the window must call them: distortion, blurring, contrast,
// colour blindness, then one field effect.

#include <functional>

#include <QImage>
#include <QMouseEvent>
#include <QTest>

#include "common/core/ProgramFolder.h"
#include "common/core/TextFile.h"
#include "common/screen/import/ImageImport.h"
#include "common/testsupport/Fixtures.h"
#include "common/testsupport/TempDir.h"
#include "optrel/core/ColourBlindness.h"
#include "optrel/core/FieldLoss.h"
#include "optrel/core/Filters.h"
#include "optrel/tests/ui/FormFixture.h"
#include "optrel/ui/frmScreen.h"

namespace velmora::optrel::test {
namespace {

using velmora::test::makeBmp24;
using velmora::test::Rgb;
using velmora::test::ScriptedSource;
using velmora::test::TempDir;

const std::vector<float> kScript{0.13f, 0.72f, 0.45f, 0.91f, 0.28f, 0.6f, 0.05f};

// A busy picture, so that every effect changes it.
std::string picture(int width, int height) {
    return makeBmp24(width, height, [](int x, int y) {
        return Rgb{std::uint8_t((x * 7 + y) & 0xFF), std::uint8_t((y * 5) & 0xFF), std::uint8_t((x ^ y) & 0xFF)};
    });
}

class PipelineFixture : public FormFixture {
protected:
    TempDir dir;
    std::string previousFolder = programFolder();

    PipelineFixture() {
        random = ScriptedSource(kScript);
        setProgramFolder(dir.path().string());
        dir.write("Scene0.bmp", makeBmp24(1280, 800, Rgb{0, 0, 0}));
    }
    ~PipelineFixture() override { setProgramFolder(previousFolder); }

    std::string workImage() const { return dir.file("Result.bmp"); }

    // "Demonstrate Simulation" with the given picture.
    frmScreen* demonstrate(const std::string& file) {
        dialog.queueChoice(file);
        click("Command3");
        return form.screenWindow();
    }

    static void moveMouse(QWidget* target, QPoint position) {
        QMouseEvent move(QEvent::MouseMove, QPointF(position), QPointF(target->mapToGlobal(position)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
    }
    static void doubleClick(frmScreen* screen, QPoint at) {
        moveMouse(screen->pictureArea(), at);
        QTest::mouseDClick(screen->pictureArea(), Qt::LeftButton, Qt::NoModifier, at);
    }
};

// The controls of one form, reached by name.
struct Controls {
    frmPreProcessing& form;
    void click(const char* name) { form.findChild<QAbstractButton*>(name)->click(); }
    void setValue(const char* name, int value) { form.findChild<QAbstractSlider*>(name)->setValue(value); }
};

struct Row {
    const char* label;
    std::function<void(Controls&)> setControls;
    QPoint gaze;
    // The effects called by hand on the file at path, with the source the
    // double-click must use.
    std::function<void(ScreenImage&, const std::string&, UniformSource&)> reference;
};

TEST_F(PipelineFixture, DoubleClickGivesTheBytesOfTheEffectsInOrder) {
    const std::string source = dir.write("picture.bmp", picture(1280, 800));
    const Row rows[] = {
        {"every filter, then scotomas",
         [](Controls& f) {
             f.click("chkDistortion");
             f.setValue("ScrollDistortion", 5);
             f.click("chkBlurring");
             f.setValue("ScrollSmoothing", 2);
             f.click("chkCS");
             f.setValue("ScrollCS", 70);
             f.click("chkColourBlindness");
             f.click("optColourBlindness(0)");
             f.click("chkDarkPatches");
             f.setValue("ScrollDP", 6);
         },
         {500, 300},
         [](ScreenImage& image, const std::string& path, UniformSource& random) {
             ApplyDistortion(image, path, 5, path, 500, 300, 87.0, random);
             ApplyBlur(image, path, 2, path);
             ApplyContrast(image, path, 70);
             SimulateColourBlindness(image, path, 2, path);
             DrawScotomas(image, path, 2, 22, 500, 300, 87.0, random);
         }},
        {"peripheral wins over scotomas; their amount sets the patch count",
         [](Controls& f) {
             f.click("chkDarkPatches");
             f.setValue("ScrollDP", 20);
             f.click("chkFieldLossP");
             f.setValue("ScrollFieldLossP", 5);
         },
         {640, 400},
         [](ScreenImage& image, const std::string& path, UniformSource& random) {
             // inner 21.75, outer 69.6, patch size 17, count 8
             DrawPeripheralLoss(image, path, 17, 8, 640, 400, 87 * 0.5 - 0.5 * 0.5 * 87, 0.5 * 0.4 * 87 + 87 * 0.6,
                                random);
         }},
        {"peripheral wins over central",
         [](Controls& f) {
             f.click("chkFieldLossC");
             f.setValue("ScrollFieldLossC", 10);
             f.click("chkFieldLossP");
             f.click("chkCS");
             f.setValue("ScrollCS", 30);
         },
         {100, 700},
         [](ScreenImage& image, const std::string& path, UniformSource& random) {
             ApplyContrast(image, path, 30);
             // inner 43.5, outer 52.2, patch size 13, count 4
             DrawPeripheralLoss(image, path, 13, 4, 100, 700, 43.5, 87 * 0.6, random);
         }},
        {"the Wet preset (its contrast draws from the same source), central loss near a corner",
         [](Controls& f) {
             f.setValue("ScrollWetMacGen", 9);
             f.click("optWetMacGen");  // distortion 9, acuity 6/42, contrast, central whole(4.5)
         },
         {1270, 5},
         [](ScreenImage& image, const std::string& path, UniformSource& random) {
             ApplyDistortion(image, path, 9, path, 1270, 5, 87.0, random);
             ApplyBlur(image, path, 36, path);
             ApplyContrast(image, path, 72);  // whole(73 - 10 * 0.13)
             DrawCentralLoss(image, path, 4 / 25.0, 1270, 5, 87.0);
         }},
    };

    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        ScriptedSource rowRandom(kScript);
        frmPreProcessing rowForm(OptrelServices{&messages, &dialog, &rowRandom});
        dialog.queueChoice(source);
        rowForm.Command3_Click();
        frmScreen* screen = rowForm.screenWindow();
        ASSERT_NE(screen, nullptr) << messages.lastText();
        const std::string prepared = readFileBytes(workImage());
        const std::string referencePath = dir.write("reference.bmp", prepared);

        Controls controls{rowForm};
        row.setControls(controls);
        ScriptedSource referenceRandom(kScript);
        for (std::size_t i = 0; i < rowRandom.draws(); ++i) referenceRandom.next();

        doubleClick(screen, row.gaze);
        EXPECT_EQ(screen->gazePoint(), (GazePoint{row.gaze.x(), row.gaze.y()}));
        EXPECT_EQ(messages.count(), 0u) << messages.lastText();

        ScreenImage referenceImage;
        row.reference(referenceImage, referencePath, referenceRandom);
        const std::string result = readFileBytes(workImage());
        EXPECT_NE(result, prepared);
        EXPECT_TRUE(result == readFileBytes(referencePath)) << "the double-click's bytes differ";
        EXPECT_EQ(rowRandom.draws(), referenceRandom.draws());
        // The window shows the new work image.
        EXPECT_EQ(screen->picture(), QImage(QString::fromStdString(workImage())));
    }
}

TEST_F(PipelineFixture, NothingCheckedReloadsTheWorkImageUnchanged) {
    frmScreen* screen = demonstrate(dir.write("small.bmp", picture(101, 51)));
    ASSERT_NE(screen, nullptr) << messages.lastText();
    const std::string prepared = readFileBytes(workImage());
    click("chkColourBlindness");  // checked without a type
    doubleClick(screen, {0, 0});
    EXPECT_EQ(readFileBytes(workImage()), prepared);
    EXPECT_EQ(random.draws(), 0u);
    EXPECT_EQ(messages.count(), 0u);
}

TEST_F(PipelineFixture, TwoDoubleClicksBlurTwice) {
    frmScreen* screen = demonstrate(dir.write("picture.bmp", picture(1280, 800)));
    ASSERT_NE(screen, nullptr);
    const std::string reference = dir.write("reference.bmp", readFileBytes(workImage()));
    click("chkBlurring");
    setValue("ScrollSmoothing", 3);
    doubleClick(screen, {10, 10});
    doubleClick(screen, {900, 10});
    ScreenImage image;
    ApplyBlur(image, reference, 3, reference);
    ApplyBlur(image, reference, 3, reference);
    EXPECT_TRUE(readFileBytes(workImage()) == readFileBytes(reference));
}

// A source that notes whether the busy cursor is up each time an effect draws.
class CursorWatchingSource : public ScriptedSource {
public:
    using ScriptedSource::ScriptedSource;
    float next() override {
        const QCursor* cursor = QApplication::overrideCursor();
        (cursor && cursor->shape() == Qt::WaitCursor ? busy : idle)++;
        return ScriptedSource::next();
    }
    int busy = 0;
    int idle = 0;
};

TEST_F(PipelineFixture, TheBusyCursorIsUpWhileTheEffectsRun) {
    CursorWatchingSource watching(kScript);
    frmPreProcessing watched(OptrelServices{&messages, &dialog, &watching});
    dialog.queueChoice(dir.write("picture.bmp", picture(1280, 800)));
    watched.Command3_Click();
    ASSERT_NE(watched.screenWindow(), nullptr);
    watched.findChild<QCheckBox*>("chkDistortion")->setChecked(true);
    doubleClick(watched.screenWindow(), {400, 400});
    EXPECT_GT(watching.busy, 0);
    EXPECT_EQ(watching.idle, 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);  // and down again afterwards
}

TEST_F(PipelineFixture, CentralLossOnAnUnreadableWorkImageShowsAMessage) {
    frmScreen* screen = demonstrate(dir.write("picture.bmp", picture(1280, 800)));
    ASSERT_NE(screen, nullptr);
    // An image-size field no picture needs: the central loss cannot read it.
    std::string bytes = readFileBytes(workImage());
    bytes.replace(34, 4, std::string("\xFF\xFF\xFF\x7F", 4));
    dir.write("Result.bmp", bytes);
    click("chkFieldLossC");
    setValue("ScrollFieldLossC", 4);
    doubleClick(screen, {300, 300});
    ASSERT_EQ(messages.count(), 1u);
    EXPECT_EQ(messages.shown()[0].icon, MessageIcon::Error);
    EXPECT_NE(messages.lastText().find("central field loss"), std::string::npos);
    EXPECT_NE(messages.lastText().find(workImage()), std::string::npos);
    EXPECT_EQ(readFileBytes(workImage()), bytes);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// ---- Demonstrate Simulation ----

TEST_F(PipelineFixture, APngScreenshotIsPreparedAndShown) {
    QImage png(640, 400, QImage::Format_RGB32);
    png.fill(QColor(200, 40, 90));
    png.setPixelColor(0, 0, QColor(1, 2, 3));
    const std::string file = dir.file("shot.png");
    ASSERT_TRUE(png.save(QString::fromStdString(file)));
    frmScreen* screen = demonstrate(file);
    ASSERT_NE(screen, nullptr) << messages.lastText();
    EXPECT_TRUE(screen->isVisible());
    EXPECT_TRUE(screen->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(screen->picture().size(), QSize(1280, 800));
    EXPECT_EQ(screen->picture().pixelColor(320, 200), QColor(1, 2, 3));  // centred
    EXPECT_EQ(screen->picture().pixelColor(321, 200), QColor(200, 40, 90));
    EXPECT_EQ(screen->picture().pixelColor(0, 0), QColor(255, 255, 255));
    EXPECT_EQ(readFileBytes(workImage()).size(), 3072055u);
}

TEST_F(PipelineFixture, APictureThatCannotBePreparedIsNamedAndNoWindowOpens) {
    dir.write("Result.bmp", picture(1280, 800));  // a stale work image from before
    const std::string stale = readFileBytes(workImage());
    const std::string bad = dir.write("notes.png", "these are not pixels");
    EXPECT_EQ(demonstrate(bad), nullptr);
    ASSERT_EQ(messages.count(), 1u);
    EXPECT_NE(messages.lastText().find(bad), std::string::npos);
    EXPECT_EQ(messages.shown()[0].icon, MessageIcon::Error);
    EXPECT_EQ(readFileBytes(workImage()), stale);

    // Without the screen template nothing can be prepared either.
    std::filesystem::remove(dir.file("Scene0.bmp"));
    messages.clear();
    EXPECT_EQ(demonstrate(dir.write("picture.bmp", picture(64, 64))), nullptr);
    ASSERT_EQ(messages.count(), 1u);
    EXPECT_NE(messages.lastText().find("picture.bmp"), std::string::npos);
    EXPECT_EQ(readFileBytes(workImage()), stale);
}

TEST_F(PipelineFixture, ACancelledDialogReusesTheNameItLastHeld) {
    dialog.queueChoice(dir.write("profile.xml", "<User/>"));
    click("cmdLoad");  // the dialog now holds a profile's name
    messages.clear();
    dialog.queueCancel();
    click("Command3");
    EXPECT_EQ(form.screenWindow(), nullptr);
    ASSERT_EQ(messages.count(), 1u);
    EXPECT_NE(messages.lastText().find("profile.xml"), std::string::npos);
}

}  // namespace
}  // namespace velmora::optrel::test
