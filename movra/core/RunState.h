#pragma once
// The state the pointer runs, the simulation window and the adaptation replay
// share: the run state, the two run points, the effective pointer and the
// adaptation state. One PointerState per program; it lives as long as the
// program and every field keeps its value between runs.

#include <array>
#include <cstdint>
#include <vector>

namespace velmora::movra {

struct LayoutState;

// A point of 32-bit whole pixels, origin top left, y growing downwards.
struct PixelPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const PixelPoint&, const PixelPoint&) = default;
};

// A point of 16-bit whole pixels, as the recorded and adapted paths store them.
struct PathPoint {
    std::int16_t x = 0;
    std::int16_t y = 0;
    friend bool operator==(const PathPoint&, const PathPoint&) = default;
};

inline constexpr int kFieldCells = 101;      // FieldGrid columns and rows 0-100
inline constexpr double kFieldCellSize = 20;  // pixels per grid cell
inline constexpr double kDefaultTargetSize = 32;

using FieldGridArray = std::array<std::array<double, kFieldCells>, kFieldCells>;

struct SimulationState {
    PixelPoint Source;       // start point of the run
    PixelPoint Destination;  // end point of the run
    std::int32_t PathDistance = 0;
    double CursorX = 0;  // kept fractional
    std::int32_t CursorY = 0;
    // Proximity field on 20-pixel cells, indexed [column][row].
    FieldGridArray FieldGrid{};
    double TargetWidth = 0;  // initialize() turns 0 into 32
    std::int16_t TargetHeight = 0;
    std::int16_t TargetIndex = 0;  // row of the chosen target in the target list
};

// Point 0 starts the next run, point 1 ends it; both (0, 0) at program start.
struct RunPoints {
    std::array<PixelPoint, 2> point{};
};

// The pointer as the interface under test sees it (taps, adaptation output).
struct EffectivePointer {
    double x = 0;
    double y = 0;
};

inline constexpr int kAnalysisWindow = 46;  // samples the cursor analysis looks at

struct AdaptationState {
    // The points read from the path file (gaps filled) and the adapted pointer
    // after each replay step. Both grow as needed; their size is the count.
    std::vector<PathPoint> RecordedPath;
    std::vector<PathPoint> AdaptedPath;

    PathPoint Current;        // the recorded point taken in the latest step
    double PreviousX = 0;     // the point before Current, or an adaptation's output
    double PreviousY = 0;
    PathPoint First;          // first point of the path file
    std::int32_t ReadPos = 0; // recorded points taken so far in this replay
    std::array<double, kAnalysisWindow> SlopeWindow{};
    std::array<double, kAnalysisWindow> DistanceWindow{};
    double Alpha = 0;          // set at the start of every replay
    double DampingFactor = 0;  // set at the start of every replay
    std::int16_t CaptureRadius = 0;
};

// Everything the runs keep between calls, one object per program.
struct PointerState {
    SimulationState simulation;
    RunPoints runPoints;
    EffectivePointer effectivePointer;
    AdaptationState adaptation;
};

// The part of the interface reset that belongs to the replay: the recorded
// path is forgotten, ReadPos and First become 0. Pass it as the attached reset
// of Reset(LayoutState&, ...).
void resetRecordedPath(AdaptationState& adaptation);
// The part of reading the screen configuration that belongs to the touch runs:
// the effective pointer becomes (-1, -1).
void resetEffectivePointer(EffectivePointer& pointer);

// Target size defaults of a run: a TargetWidth or TargetHeight of 0 becomes 32.
void initialize(SimulationState& simulation);

// True when the effective pointer lies strictly inside the target the run aims
// at (row TargetIndex of the target list); points on the border are outside. A
// TargetIndex that names no row of the current list (negative, or not below
// TargetCount) gives false.
bool CursorInTarget(const EffectivePointer& pointer, const LayoutState& layout, std::int16_t targetIndex);

// The cell of a point: column round(x / 20), row round(y / 20); false when the
// point has none (outside 0-100 either way).
bool fieldCellOf(double x, double y, int& column, int& row);
// Sets the cell of (x, y) to value; a point without a cell is dropped.
void setFieldCell(SimulationState& simulation, double x, double y, double value);

// What releasing the button at (x, y) on the simulation window chooses: the
// target whose centre is nearest (strictly below the best rounded distance so
// far, starting from ScreenWidth) becomes TargetIndex (-1 when none is close
// enough); RunPoints point 1 becomes the rounded release point and PathDistance
// its rounded distance from point 0; TargetHeight and TargetWidth become the
// chosen target's. With no target chosen the target size stays as it was.
void chooseTarget(PointerState& state, const LayoutState& layout, double x, double y);

}  // namespace velmora::movra
