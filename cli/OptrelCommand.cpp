// velmora optrel: a picture prepared as Optrel's work image and repainted by the
// effect pipeline of K double-clicks at the gaze point, with the colour vision
// model and field charts when given.

#include <QCheckBox>
#include <QImage>

#include "cli/Commands.h"
#include "common/core/TextFile.h"
#include "common/screen/import/ImageImport.h"
#include "common/screen/mdlBitmap.h"
#include "optrel/core/ColourVision.h"
#include "optrel/core/EffectPipeline.h"
#include "optrel/core/FieldChart.h"
#include "optrel/ui/frmPreProcessing.h"

namespace velmora::cli {

namespace {

using namespace velmora::optrel;

struct OptrelOptions {
    std::string input;
    std::string output;
    std::string profile;
    std::string blurredVision;
    std::optional<int> distortion;
    std::optional<int> blur;
    std::optional<int> contrast;
    std::string colour;
    std::optional<int> scotomas;
    std::optional<int> peripheral;
    std::optional<int> central;
    std::string gaze;
    int clicks = 1;
    std::optional<std::uint64_t> seed;
    bool fit = false;
    std::string colourModel;
    std::optional<int> colourSeverity;
    std::vector<std::string> fieldCharts;  // left, then right
    std::optional<double> screenCm;
    std::optional<double> screenInches;
    std::optional<double> distanceCm;
};

// "mild,severe" as the indexes of the form's boxes No, Mild, Severe.
std::vector<int> presetBoxes(const std::string& list) {
    std::vector<int> boxes;
    std::size_t start = 0;
    while (!list.empty()) {
        const std::size_t comma = list.find(',', start);
        const std::string name = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (name == "no") boxes.push_back(0);
        else if (name == "mild") boxes.push_back(1);
        else if (name == "severe") boxes.push_back(2);
        else throw UsageError("--blurred-vision: \"" + name + "\" is not one of no, mild, severe");
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return boxes;
}

ColourBlindnessType colourNamed(const std::string& name) {
    if (name == "protanopia") return ColourBlindnessType::Protanopia;
    if (name == "deuteranopia") return ColourBlindnessType::Deuteranopia;
    return ColourBlindnessType::Tritanopia;
}

int drawOptrel(const OptrelOptions& o, PictureKind kind, GazePoint gaze, const VisualSettings& settings,
               RandomSource& random);

// The charts the options name (left eye, then right), each read once.
std::vector<FieldChart> readChartOptions(const OptrelOptions& o) {
    std::vector<FieldChart> charts;
    for (const std::string& path : o.fieldCharts) {
        try {
            charts.push_back(readFieldChart(path));
        } catch (const std::exception& e) {
            throw InputError("field chart \"" + path + "\" cannot be used: " + e.what());
        }
    }
    return charts;
}

// The charts and calibration the options give, over the profile's.
void applyFieldChartOptions(FieldChartSettings& chart, const std::vector<FieldChart>& charts, const OptrelOptions& o) {
    for (std::size_t eye = 0; eye < charts.size(); ++eye) {
        (eye == 0 ? chart.left : chart.right) = charts[eye];
        chart.shown = true;
    }
    if (o.screenCm) chart.calibration.screenWidthCm = *o.screenCm;
    if (o.screenInches) chart.calibration.screenWidthCm = FieldCalibration::widthFromDiagonalInches(*o.screenInches);
    if (o.distanceCm) chart.calibration.viewingDistanceCm = *o.distanceCm;
    if (auto problem = chart.calibration.problem()) throw UsageError("field chart calibration: " + *problem);
}

// The settings of the form, with the explicit options over them.
VisualSettings settingsFrom(frmPreProcessing& form, const OptrelOptions& o, const std::vector<int>& presets,
                            const std::vector<FieldChart>& charts) {
    // The blurred-vision presets are the form's own: its boxes are ticked as a
    // designer ticks them, and the form applies the preset.
    for (int index : presets) {
        if (auto* box = form.findChild<QCheckBox*>(QString("ChkCluster(%1)").arg(index))) box->setChecked(true);
    }
    VisualSettings s = form.visualSettings();
    if (o.distortion) s.distortion = true, s.distortionAmount = *o.distortion;
    if (o.blur) s.blurring = true, s.blurRadius = *o.blur;
    if (o.contrast) s.contrast = true, s.contrastPercent = *o.contrast;
    if (!o.colour.empty()) s.colourBlindness = true, s.colourBlindnessType = colourNamed(o.colour);
    if (o.scotomas) s.scotomas = true, s.scotomaAmount = *o.scotomas;
    if (o.peripheral) {
        if (*o.peripheral > s.peripheralMaximum)
            throw UsageError("--peripheral: " + std::to_string(*o.peripheral) + " is above the form's maximum " +
                             std::to_string(s.peripheralMaximum));
        s.peripheralLoss = true, s.peripheralAmount = *o.peripheral;
    }
    if (o.central) s.centralLoss = true, s.centralAmount = *o.central;

    if (!o.colourModel.empty()) {
        if (s.colourBlindnessType == ColourBlindnessType::None)
            throw UsageError("--colour-model: no colour blindness type to show; give --colour or a profile that "
                             "chooses one");
        s.colourModel = *colourModelNamed(o.colourModel);
    }
    if (o.colourSeverity) s.colourSeverity = *o.colourSeverity;

    applyFieldChartOptions(s.fieldChart, charts, o);
    return s;
}

struct CheckedOptrel {
    PictureKind kind = PictureKind::Png;
    std::vector<int> presets;
    GazePoint gaze{ScreenWidth / 2, ScreenHeight / 2};
    std::vector<FieldChart> charts;
};

// What can be found wrong before any work: the option values, the kind of OUT
// and the files that cannot be read.
CheckedOptrel checkOptrel(const OptrelOptions& o) {
    CheckedOptrel c;
    c.kind = pictureKindOf(o.output, "OUT");
    c.presets = presetBoxes(o.blurredVision);
    if (!o.gaze.empty()) {
        const IntPair g = parseIntPair(o.gaze, "--gaze");
        if (g.x < 0 || g.x >= ScreenWidth || g.y < 0 || g.y >= ScreenHeight)
            throw UsageError("--gaze: " + o.gaze + " lies outside the 1280 x 800 screen image");
        c.gaze = {g.x, g.y};
    }
    requireReadableFile(o.input, "picture");
    if (!o.profile.empty()) requireProfile(o.profile);
    c.charts = readChartOptions(o);
    FieldChartSettings calibrated;
    applyFieldChartOptions(calibrated, c.charts, o);
    return c;
}

CommandWork prepareOptrel(const OptrelOptions& o) {
    const CheckedOptrel checked = checkOptrel(o);
    const PictureKind kind = checked.kind;
    const std::vector<int>& presets = checked.presets;
    const GazePoint gaze = checked.gaze;

    ensureOffscreenApplication();
    std::shared_ptr<RandomSource> random = makeRandomSource(o.seed);
    CollectedMessages messages;
    NoFileDialog dialog;
    frmPreProcessing form({&messages, &dialog, random.get()});
    if (!o.profile.empty() && !form.loadProfileFile(o.profile))
        throw InputError("profile \"" + o.profile + "\" cannot be read");
    const VisualSettings settings = settingsFrom(form, o, presets, checked.charts);
    return [o, kind, gaze, settings, random] { return drawOptrel(o, kind, gaze, settings, *random); };
}

// The picture prepared and repainted: no widget needed.
int drawOptrel(const OptrelOptions& o, PictureKind kind, GazePoint gaze, const VisualSettings& settings,
               RandomSource& random) {
    // The work image lives in a folder of its own, so OUT is only ever written whole.
    ScratchFolder folder("optrel");
    const std::string work = folder.path() + "/Result.bmp";
    ScreenImage image;
    try {
        importScreenImage(image, o.input, work, o.fit ? PictureFit::ScaleDown : PictureFit::KeepTopLeft);
    } catch (const std::exception& e) {
        throw InputError("picture \"" + o.input + "\" cannot be prepared: " + e.what());
    }

    ProgressBar bar("optrel");
    for (int k = 1; k <= o.clicks; ++k) {
        const FieldEffectOutcome outcome = draw(image, work, settings, gaze, random);
        if (!outcome.ok) throw InputError("the central field loss could not be drawn: " + outcome.error);
        bar.update(k, o.clicks);
    }
    bar.finish();

    if (kind == PictureKind::Png) {
        QImage picture;
        if (!picture.load(QString::fromStdString(work), "BMP"))
            throw InputError("the work image could not be read back");
        savePicture(picture, o.output);
    } else {
        try {
            writeOutputFile(o.output, readFileBytes(work));
        } catch (const FileError& e) {
            throw InputError(e.what());
        }
    }
    return kExitOk;
}

}  // namespace

Command addOptrelCommand(CLI::App& app) {
    auto o = std::make_shared<OptrelOptions>();
    CLI::App* sub = app.add_subcommand(
        "optrel", "Repaint a picture as Optrel's simulation window does on a double-click at the gaze point.");
    sub->add_option("IN", o->input, "picture (BMP, PNG or JPEG), prepared as the 1280 x 800 screen image")->required();
    sub->add_option("OUT", o->output, "result picture: .png or .bmp")->required();
    sub->add_option("--profile", o->profile, "user profile document whose Visual section the form loads");
    sub->add_option("--blurred-vision", o->blurredVision,
                    "tick the form's blurred-vision boxes (its presets): any of no,mild,severe");
    sub->add_option("--distortion", o->distortion, "distortion amount 0-20")->check(CLI::Range(0, 20));
    sub->add_option("--blur", o->blur, "blur radius 0-100")->check(CLI::Range(0, 100));
    sub->add_option("--contrast", o->contrast, "contrast in percent 0-100")->check(CLI::Range(0, 100));
    sub->add_option("--colour", o->colour, "colour blindness")
        ->check(CLI::IsMember({"protanopia", "deuteranopia", "tritanopia"}));
    sub->add_option("--scotomas", o->scotomas, "scotoma amount 0-20")->check(CLI::Range(0, 20));
    sub->add_option("--peripheral", o->peripheral, "peripheral field loss 0-10")->check(CLI::Range(0, 10));
    sub->add_option("--central", o->central, "central field loss 0-10")->check(CLI::Range(0, 10));
    sub->add_option("--gaze", o->gaze, "gaze point X,Y in screen pixels (default 640,400)");
    sub->add_option("--clicks", o->clicks, "number of double-clicks (1)")->check(CLI::Range(1, 10000));
    sub->add_option("--seed", o->seed, "seed for a reproducible result");
    sub->add_flag("--fit", o->fit,
                  "scale a picture larger than 1280 x 800 down to fit (aspect ratio kept, white around) "
                  "instead of keeping its top-left part");
    sub->add_option("--colour-model", o->colourModel,
                    "colour vision model for the colour blindness type: classic (the dichromat projection), "
                    "machado (Machado 2009, with --colour-severity) or brettel (Brettel 1997)")
        ->check(CLI::IsMember({"classic", "machado", "brettel"}));
    sub->add_option("--colour-severity", o->colourSeverity, "severity of the colour vision model in percent 0-100 (100)")
        ->check(CLI::Range(0, 100));
    sub->add_option("--field-chart", o->fieldCharts,
                    "perimetry chart of the left eye, and of the right (CSV x_deg,y_deg,loss_db); both eyes see "
                    "with the better eye. Give IN and OUT before it, or after --")
        ->expected(1, 2);
    auto* width = sub->add_option("--screen-cm", o->screenCm, "width of the screen the picture fills, in cm (52)");
    auto* diagonal =
        sub->add_option("--screen-inches", o->screenInches, "or its diagonal in inches, for a 16:10 screen");
    width->excludes(diagonal);
    sub->add_option("--distance-cm", o->distanceCm, "viewing distance in cm (60)");
    return {sub, [o] { return prepareOptrel(*o); }, [o] { checkOptrel(*o); }, [o] { *o = OptrelOptions{}; }};
}

}  // namespace velmora::cli
