#include "audrin/ui/SoundLanes.h"

#include <cmath>

#include <QPainter>

namespace velmora::audrin::lanes {

QRect plotArea(const QRect& bounds) { return bounds.adjusted(LeftMargin, 4, -RightMargin, -AxisHeight); }

QRect laneRect(const QRect& area, int lane) {
    const int height = area.height() / Count;
    return QRect(area.left(), area.top() + lane * height, area.width(), height - 4);
}

double xOf(const QRect& area, double seconds, double totalSeconds) {
    return area.left() + (totalSeconds > 0 ? seconds / totalSeconds : 0.0) * area.width();
}

void drawTimeAxis(QPainter& painter, const QRect& area, double totalSeconds, const QColor& colour) {
    painter.setPen(colour);
    const int axisY = area.top() + Count * (area.height() / Count);
    painter.drawLine(area.left(), axisY, area.right(), axisY);
    if (totalSeconds <= 0) return;
    // The smallest step that keeps the labels about 50 pixels apart.
    int step = 600;
    for (int candidate : {1, 2, 5, 10, 15, 30, 60, 120, 300}) {
        if (candidate * area.width() / totalSeconds >= 50) {
            step = candidate;
            break;
        }
    }
    for (int s = 0; s <= static_cast<int>(totalSeconds); s += step) {
        const int x = static_cast<int>(std::lround(xOf(area, s, totalSeconds)));
        painter.drawLine(x, axisY, x, axisY + 4);
        const QString text = s < 60 || s % 60 != 0 ? QString::number(s) + " s" : QString::number(s / 60) + " min";
        painter.drawText(QRect(x - 25, axisY + 4, 50, AxisHeight - 4), Qt::AlignHCenter | Qt::AlignTop, text);
    }
}

void drawPlayLine(QPainter& painter, int x, const QRect& lane) {
    painter.setPen(QPen(QColor(255, 255, 255), 4));
    painter.drawLine(x, lane.top(), x, lane.bottom());
    painter.setPen(QPen(QColor(20, 20, 20), 2));
    painter.drawLine(x, lane.top(), x, lane.bottom());
}

}  // namespace velmora::audrin::lanes
