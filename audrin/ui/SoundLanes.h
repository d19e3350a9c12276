#pragma once
// The layout the result window's two views share: four lanes (input left and
// right, simulated left and right) over one time axis, so a moment of the
// sound sits at the same place in the waveforms and in the spectrograms.

#include <QColor>
#include <QRect>

class QPainter;

namespace velmora::audrin::lanes {

constexpr int LeftMargin = 132;  // lane titles (and the spectrograms' frequency axis)
constexpr int RightMargin = 10;
constexpr int AxisHeight = 22;
constexpr int Count = 4;

// Where the lanes and the axis go in a view of `bounds`.
QRect plotArea(const QRect& bounds);
// Lane 0..3 of the plot area.
QRect laneRect(const QRect& area, int lane);
// x of a moment, the area's width standing for `totalSeconds`.
double xOf(const QRect& area, double seconds, double totalSeconds);

// The time axis under the lanes, labelled in whole seconds (minutes for long sounds).
void drawTimeAxis(QPainter& painter, const QRect& area, double totalSeconds, const QColor& colour);
// The play position across a lane: a dark line with a light halo, visible on any background.
void drawPlayLine(QPainter& painter, int x, const QRect& lane);

}  // namespace velmora::audrin::lanes
