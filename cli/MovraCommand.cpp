// velmora movra: K double-clicks of Movra's simulation window on one target,
// with the hand metrics the Describe User form gives.

#include <QImage>
#include <QSlider>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "cli/Commands.h"
#include "common/core/SkipStep.h"
#include "common/core/TextFile.h"
#include "common/ui/QtHelpers.h"
#include "movra/core/PointerRuns.h"
#include "movra/ui/InterfaceImage.h"
#include "movra/ui/PictureWindow.h"
#include "movra/ui/frmParam.h"

namespace velmora::cli {

namespace {

using namespace velmora::movra;

struct MovraOptions {
    std::string image;
    std::string layout;
    std::string target;
    std::string profile;
    std::string device;
    std::string adapt;
    int runs = 1;
    std::optional<std::uint64_t> seed;
    std::string draw;
    bool csv = false;
};

// The runs' drawing on the prepared picture, drawn as the simulation window
// draws it (its picture window, never shown).
class PictureCanvas : public PathCanvas {
public:
    bool setPicture(const std::string& path) { return m_window.setPicture(qs(path)); }
    QImage composed() const { return m_window.composed(); }

    void setDrawWidth(int width) override { m_window.setPenWidth(width); }
    void setForeColor(Rgb c) override { m_window.setPenColour(QColor(c.red, c.green, c.blue)); }
    void dot(double x, double y) override { m_window.drawDot(x, y); }
    void line(double x1, double y1, double x2, double y2) override { m_window.drawLine(x1, y1, x2, y2); }
    void line(double x1, double y1, double x2, double y2, Rgb c) override {
        m_window.drawLine(x1, y1, x2, y2, QColor(c.red, c.green, c.blue));
    }
    void circle(double x, double y, double radius, Rgb c) override {
        m_window.drawCircle(x, y, radius, QColor(c.red, c.green, c.blue));
    }

private:
    PictureWindow m_window;
};

PointingDevice deviceNamed(const std::string& name, const frmParam& form) {
    if (name == "mouse") return PointingDevice::Mouse;
    if (name == "trackball") return PointingDevice::TrackBall;
    if (name == "touch") return PointingDevice::Touch;
    if (name == "stylus") return PointingDevice::Stylus;
    // The device chosen on the form.
    if (form.trackballChosen()) return PointingDevice::TrackBall;
    if (form.touchChosen()) return PointingDevice::Touch;
    if (form.stylusChosen()) return PointingDevice::Stylus;
    return PointingDevice::Mouse;
}

AdaptationChoices adaptationsNamed(const std::string& list) {
    AdaptationChoices choices;
    if (list.empty()) return choices;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = list.find(',', start);
        const std::string name = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (name == "expavg") choices.expAvg = true;
        else if (name == "damping") choices.damping = true;
        else if (name == "gravity") choices.gravityWell = true;
        else throw UsageError("--adapt: \"" + name + "\" is not one of expavg, damping, gravity");
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return choices;
}

struct Statistics {
    double median = 0;
    double mean = 0;
    double deviation = 0;  // sample standard deviation; 0 for a single value
};

Statistics statisticsOf(std::vector<double> values) {
    Statistics s;
    if (values.empty()) return s;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    s.median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    for (double v : values) s.mean += v;
    s.mean /= double(n);
    if (n > 1) {
        double squares = 0;
        for (double v : values) squares += (v - s.mean) * (v - s.mean);
        s.deviation = std::sqrt(squares / double(n - 1));
    }
    return s;
}

std::string shown(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

int runMovra(const MovraOptions& o) {
    const IntPair target = parseIntPair(o.target, "--target");
    // The window can only be double-clicked on its 1280 x 800 picture.
    if (target.x < 0 || target.x >= 1280 || target.y < 0 || target.y >= 800)
        throw UsageError("--target: " + o.target + " lies outside the 1280 x 800 interface image");
    if (!o.draw.empty()) pictureKindOf(o.draw, "--draw");
    const AdaptationChoices choices = adaptationsNamed(o.adapt);
    const bool xml = o.layout.size() >= 4 && o.layout.compare(o.layout.size() - 4, 4, ".xml") == 0;
    const bool text = o.layout.size() >= 4 && o.layout.compare(o.layout.size() - 4, 4, ".txt") == 0;
    if (!xml && !text) throw UsageError("--layout: \"" + o.layout + "\" is neither a .xml nor a .txt layout");
    requireReadableFile(o.image, "interface image");
    requireReadableFile(o.layout, "layout");
    if (!o.profile.empty()) requireProfile(o.profile);

    ensureOffscreenApplication();
    auto random = makeRandomSource(o.seed);
    CollectedMessages messages;
    NoFileDialog dialog;
    // The form computes the hand metrics from its demography and conditions and
    // reads the profile as "Load User Profile" does.
    frmParam form({&messages, &dialog, random.get()});
    if (!o.profile.empty()) form.loadProfileFile(o.profile);
    const PointingDevice device = deviceNamed(o.device, form);

    // The files the runs write beside the program (the path file the replay
    // reads back, the critical-task log) go to a folder of their own.
    ScratchFolder folder("movra");
    const std::string picture = folder.path() + "/Result.bmp";
    const std::string failure = prepareScreenPicture(o.image, picture);
    if (!failure.empty()) throw InputError("interface image \"" + o.image + "\": " + failure);

    // What "Run Simulation" does before the window opens: the grip strength and
    // wrist range are taken from their sliders, the run state is reset and the
    // screen configuration and the layout are read.
    UserValues& user = form.userValues();
    if (auto* gs = form.findChild<QSlider*>("sldGS")) user.GS = gs->value();
    if (auto* romw = form.findChild<QSlider*>("sldROMW")) user.ROMW = romw->value();
    OutputFiles files(folder.path());
    LayoutState layout;
    PointerState state;
    Reset(layout, [&] { resetRecordedPath(state.adaptation); }, [&] { files.ClearPathFiles(); });
    ReadScreenConfiguration(layout, [&] { resetEffectivePointer(state.effectivePointer); });
    if (xml) ReadXmlLayout(layout, o.layout);
    else ReadTextLayout(layout, o.layout);

    PictureCanvas canvas;
    NullCanvas nothing;
    if (!o.draw.empty()) canvas.setPicture(picture);
    PathCanvas& drawing = o.draw.empty() ? static_cast<PathCanvas&>(nothing) : canvas;
    RecordedReport report;
    PointerRuns runs(user, layout, state, form.normalDeviate(), drawing, report, files);

    struct Row {
        int run = 0;
        std::string time;       // empty when the run showed no time
        std::string reduction;  // empty without adaptations or distance
        bool straightLine = false;
    };
    std::vector<Row> rowsOfRuns;
    std::vector<double> times, reductions;
    ProgressBar bar("movra");
    for (int k = 1; k <= o.runs; ++k) {
        // The pointer rests on the target and the button is released there, then
        // the double-click runs from the screen centre.
        skipIfFails([&] {
            state.runPoints.point[1] = PixelPoint{target.x, target.y};
            chooseTarget(state, layout, target.x, target.y);
        });
        PointerRuns::DoubleClickOutcome outcome;
        try {
            outcome = runs.doubleClick(device, choices);
        } catch (const FileError& e) {
            throw InputError(e.what());
        }
        Row row{k, outcome.run.movementTime ? std::to_string(*outcome.run.movementTime) : "", "",
                outcome.run.straightLine};
        if (outcome.run.movementTime) times.push_back(*outcome.run.movementTime);
        if (outcome.adaptation && outcome.adaptation->reduction) {
            row.reduction = std::to_string(*outcome.adaptation->reduction);
            reductions.push_back(*outcome.adaptation->reduction);
        }
        rowsOfRuns.push_back(std::move(row));
        bar.update(k, o.runs);
    }
    bar.finish();

    if (o.csv) std::printf(choices.any() ? "run,movement time (ms),reduction (%%)\n" : "run,movement time (ms)\n");
    for (const Row& row : rowsOfRuns) {
        if (o.csv) {
            std::printf("%d,%s", row.run, row.time.c_str());
            if (choices.any()) std::printf(",%s", row.reduction.c_str());
        } else {
            if (row.straightLine)
                std::printf("run %d: straight line, no movement time", row.run);
            else
                std::printf("run %d: movement time %s ms", row.run, row.time.empty() ? "-" : row.time.c_str());
            if (choices.any())
                std::printf(", reduction in distance %s%%", row.reduction.empty() ? "-" : row.reduction.c_str());
        }
        std::printf("\n");
    }

    const Statistics t = statisticsOf(times), r = statisticsOf(reductions);
    const struct {
        const char* name;
        double time;
        double reduction;
    } rows[] = {{"median", t.median, r.median}, {"mean", t.mean, r.mean}, {"standard deviation", t.deviation, r.deviation}};
    for (const auto& row : rows) {
        if (o.csv) {
            std::printf("%s,%s", row.name, shown(row.time).c_str());
            if (choices.any()) std::printf(",%s", shown(row.reduction).c_str());
            std::printf("\n");
        } else {
            std::printf("%s: movement time %s ms", row.name, shown(row.time).c_str());
            if (choices.any()) std::printf(", reduction in distance %s%%", shown(row.reduction).c_str());
            std::printf("\n");
        }
    }

    if (!o.draw.empty()) savePicture(canvas.composed(), o.draw);
    return kExitOk;
}

}  // namespace

Command addMovraCommand(CLI::App& app) {
    auto o = std::make_shared<MovraOptions>();
    CLI::App* sub = app.add_subcommand(
        "movra", "Simulate pointer runs from the screen centre to a target, as double-clicks on Movra's simulation "
                 "window do, and print the movement times.");
    sub->add_option("--image", o->image, "interface picture (BMP, PNG or JPEG)")->required();
    sub->add_option("--layout", o->layout, "interface layout (.txt or .xml)")->required();
    sub->add_option("--target", o->target, "pointer position X,Y of the double-click, in picture pixels")->required();
    sub->add_option("--profile", o->profile, "user profile document whose Mobility section the form loads");
    sub->add_option("--device", o->device, "pointing device (default: the form's, the mouse)")
        ->check(CLI::IsMember({"mouse", "trackball", "touch", "stylus"}));
    sub->add_option("--adapt", o->adapt, "adaptations to replay the path through: any of expavg,damping,gravity");
    sub->add_option("--runs", o->runs, "number of runs (1)")->check(CLI::Range(1, 100000));
    sub->add_option("--seed", o->seed, "seed for reproducible runs");
    sub->add_option("--draw", o->draw, "write the picture with every run's path drawn (.png or .bmp)");
    sub->add_flag("--csv", o->csv, "print the runs as comma-separated values");
    return {sub, [o] { return runMovra(*o); }};
}

}  // namespace velmora::cli
