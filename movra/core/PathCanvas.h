#pragma once
// What the pointer runs draw on and report through. The simulation window
// implements both over its persistent drawing and its txtResult box; the command
// line and the tests use the plain implementations below.

#include <string>
#include <vector>

namespace velmora::movra {

struct Rgb {
    int red = 0;
    int green = 0;
    int blue = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The drawing operations of the runs. Everything drawn stays; coordinates are
// pixels of the picture, origin top left.
class PathCanvas {
public:
    virtual ~PathCanvas() = default;
    // Width of later dots and lines, pixels.
    virtual void setDrawWidth(int width) = 0;
    // Colour of later dots and of lines drawn without a colour.
    virtual void setForeColor(Rgb colour) = 0;
    // Filled dot of diameter = draw width in the foreground colour.
    virtual void dot(double x, double y) = 0;
    // Straight line of the draw width in the foreground colour.
    virtual void line(double x1, double y1, double x2, double y2) = 0;
    // Straight line of the draw width in `colour`.
    virtual void line(double x1, double y1, double x2, double y2, Rgb colour) = 0;
    // Circle outline of the draw width in `colour`.
    virtual void circle(double x, double y, double radius, Rgb colour) = 0;
};

// A canvas that draws nothing (headless runs).
class NullCanvas : public PathCanvas {
public:
    void setDrawWidth(int) override {}
    void setForeColor(Rgb) override {}
    void dot(double, double) override {}
    void line(double, double, double, double) override {}
    void line(double, double, double, double, Rgb) override {}
    void circle(double, double, double, Rgb) override {}
};

// Where a run shows its results: one modal message box with an OK button, and
// the text of the window's txtResult box.
class RunReporter {
public:
    virtual ~RunReporter() = default;
    virtual void showMessage(const std::string& text) = 0;
    virtual void setResultText(const std::string& text) = 0;
    virtual void appendResultText(const std::string& text) = 0;
};

// Keeps what a run reported: the message box texts in order and the txtResult text.
class RecordedReport : public RunReporter {
public:
    void showMessage(const std::string& text) override { messages.push_back(text); }
    void setResultText(const std::string& text) override { resultText = text; }
    void appendResultText(const std::string& text) override { resultText += text; }

    std::vector<std::string> messages;
    std::string resultText;
};

}  // namespace velmora::movra
