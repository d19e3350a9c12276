#pragma once
// Interface layouts: the clickable targets of the designer's interface as
// rectangles in screen pixels, the screen configuration, the two layout file
// readers, the reset before a simulation and the appending of recorded rectangles.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace velmora::movra {

// One row of the target list, in pixels of the 1280 x 800 interface image; the
// readers store whole numbers only.
struct LayoutTarget {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    friend bool operator==(const LayoutTarget&, const LayoutTarget&) = default;
};

inline constexpr int kInitialTargetRows = 21;  // rows 0-20
// The most rows a reading fills: TargetCount is a 16-bit count.
inline constexpr int kMaxTargetRows = 32767;

// The target list and screen configuration, one object per program. The
// simulation window, the touch runs and the adaptations read it.
struct LayoutState {
    // Starts with rows 0-20 and grows when a layout holds more targets. Rows the
    // last reading did not fill keep their old content.
    std::vector<LayoutTarget> TargetList = std::vector<LayoutTarget>(kInitialTargetRows);
    // The name of each row an XML layout filled (its item's name, else its
    // caption); empty for rows of a text layout, which holds no names.
    std::vector<std::string> TargetNames;
    std::int16_t TargetCount = 0;     // rows filled by the last reading, from row 0
    std::int32_t MinTargetWidth = 0;  // smallest width read
    double MinTargetHeight = 0;       // smallest height read
    std::int32_t ScreenWidth = 0;     // from "/Config.txt"
    std::int32_t ScreenHeight = 0;
};

// The reset before a new interface is read. `attachedResets` runs first (the
// runs clear their own state there, such as the recorded path of the adaptation
// replay); then the counters and minimum sizes become 0; then `clearPathFiles`
// empties the path files. Either callback may be empty. An error of
// clearPathFiles propagates after the counters have been reset.
void Reset(LayoutState& layout, const std::function<void()>& attachedResets,
           const std::function<void()>& clearPathFiles);

// Reads "/Config.txt" beside the program: line 1 gives ScreenWidth, line 2
// ScreenHeight, each the text between the first ":" and the next. A missing file
// or a line that does not hold a number leaves that value as it was; it never
// throws. Then `attachedResets` runs (the touch runs reset their effective
// pointer there).
void ReadScreenConfiguration(LayoutState& layout, const std::function<void()>& attachedResets = {});

// Read `layoutFile` into the target list from row TargetCount on, starting the
// minimum sizes from the screen size, and stop once kMaxTargetRows rows are
// filled. A failing step is skipped: an unreadable file reads nothing, a missing
// or bad field leaves that value as it was. Never throw.
void ReadXmlLayout(LayoutState& layout, const std::string& layoutFile);
void ReadTextLayout(LayoutState& layout, const std::string& layoutFile);

// How a target is shown: its name from the layout, or its row's number from 1
// where it has none ("3" for row 2).
std::string targetName(const LayoutState& layout, int row);

// Appends `record` as one line to the file named by the work folder (the
// program folder when it can be written), a separator and `fileName`, creating
// the file. Throws FileError when it cannot
// be written.
void AppendLayoutRecord(const std::string& record, const std::string& fileName);

// The record of the rectangle spanned by the corners (x1, y1) and (x2, y2),
// clicked in either order: its left, top, width and height, each number in its
// shortest decimal form (corners (500, 300) and (420, 260) give "420,260,80,40").
std::string layoutRecordText(double x1, double y1, double x2, double y2);
// The layout file name for an interface image's file title: its last four
// characters replaced by ".txt" ("Home.bmp" gives "Home.txt"). A title shorter
// than four characters keeps all of them and gets ".txt" appended.
std::string layoutRecordFileName(const std::string& imageFileTitle);

}  // namespace velmora::movra
