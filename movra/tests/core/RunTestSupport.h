#pragma once
// Shared pieces of the pointer-run tests: a canvas that records its calls as
// text, scripted normal deviates, and a fixture that owns one program's worth of
// run state writing into a temporary folder.

#include <cstddef>
#include <string>
#include <vector>

#include "common/core/NumberText.h"
#include "common/core/TextFile.h"
#include "common/testsupport/ScriptedSource.h"
#include "common/testsupport/TempDir.h"
#include "movra/core/PointerRuns.h"

namespace velmora::movra::test {

// Records every call as one line: "width 8", "fore 20,20,20", "dot 640,400",
// "line 640,400 1040,400" (foreground colour), "line ... 130,10,235",
// "circle 1040,400 5 255,0,0".
class RecordingCanvas : public PathCanvas {
public:
    void setDrawWidth(int width) override { calls.push_back("width " + std::to_string(width)); }
    void setForeColor(Rgb c) override { calls.push_back("fore " + colour(c)); }
    void dot(double x, double y) override { calls.push_back("dot " + point(x, y)); }
    void line(double x1, double y1, double x2, double y2) override {
        calls.push_back("line " + point(x1, y1) + " " + point(x2, y2));
    }
    void line(double x1, double y1, double x2, double y2, Rgb c) override {
        calls.push_back("line " + point(x1, y1) + " " + point(x2, y2) + " " + colour(c));
    }
    void circle(double x, double y, double radius, Rgb c) override {
        calls.push_back("circle " + point(x, y) + " " + decimalText(radius) + " " + colour(c));
    }

    // Calls that start with `prefix`.
    std::vector<std::string> starting(const std::string& prefix) const {
        std::vector<std::string> found;
        for (const auto& call : calls)
            if (call.rfind(prefix, 0) == 0) found.push_back(call);
        return found;
    }

    std::vector<std::string> calls;

private:
    static std::string point(double x, double y) { return decimalText(x) + "," + decimalText(y); }
    static std::string colour(Rgb c) {
        return std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue);
    }
};

// Normal deviates from a list, then `after` for ever.
class ScriptedNormals {
public:
    ScriptedNormals(std::vector<double> values = {}, double after = 0) : m_values(std::move(values)), m_after(after) {}
    double next() {
        ++m_draws;
        return m_next < m_values.size() ? m_values[m_next++] : m_after;
    }
    void append(std::size_t count, double value) { m_values.insert(m_values.end(), count, value); }
    void append(double value) { m_values.push_back(value); }
    std::size_t draws() const { return m_draws; }

private:
    std::vector<double> m_values;
    std::size_t m_next = 0;
    double m_after;
    std::size_t m_draws = 0;
};

// One program's worth of state around a PointerRuns. Uniform draws come from
// `source` (script it before the run), normal deviates from `normals`.
struct RunFixture {
    RunFixture() : files(dir.path().string()), runs(user, layout, state, deviate, canvas, report, files) {
        files.setDateTimeText([] { return std::string("2026-12-12 14:00:00"); });
        runs.setNormalDraw([this] { return normals.next(); });
        user.GS = 33.88;
        user.ROMW = 59;
        user.Tremor = 25;
    }

    // Every uniform draw returns `value`.
    void uniformsAlways(float value) {
        source = velmora::test::ScriptedSource{value};
        source.setCycle(true);
    }
    void moveTo(int x, int y) { state.runPoints.point = {PixelPoint{640, 400}, PixelPoint{x, y}}; }
    // A layout with one target that the runs aim at.
    void oneTarget(double left, double top, double width, double height) {
        layout.TargetList[0] = LayoutTarget{left, top, width, height};
        layout.TargetCount = 1;
        layout.MinTargetWidth = static_cast<std::int32_t>(width);
        layout.MinTargetHeight = height;
        state.simulation.TargetIndex = 0;
    }

    std::vector<std::string> pathLines() const { return linesOf(files.pathFile()); }
    std::vector<std::string> logLines() const { return linesOf(files.criticalTaskLog(user.GS)); }
    static std::vector<std::string> linesOf(const std::string& path) {
        return fileExists(path) ? readLines(path) : std::vector<std::string>{};
    }

    velmora::test::TempDir dir;
    velmora::test::ScriptedSource source{0.5f};
    NormalDeviate deviate{source};
    ScriptedNormals normals;
    UserValues user;
    LayoutState layout;
    PointerState state;
    RecordingCanvas canvas;
    RecordedReport report;
    OutputFiles files;
    PointerRuns runs;
};

}  // namespace velmora::movra::test
