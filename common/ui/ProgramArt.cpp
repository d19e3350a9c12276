#include "common/ui/ProgramArt.h"

#include <QPainter>
#include <QPainterPath>

namespace velmora {

QPixmap drawProgramArt(ProgramArtKind kind, int size, bool enabled) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = enabled ? QColor(40, 70, 120) : QColor(160, 160, 160);
    const QColor accent = enabled ? QColor(230, 140, 40) : QColor(200, 200, 200);
    const double s = size;
    p.setPen(QPen(ink, s / 24.0));
    p.setBrush(enabled ? QColor(235, 242, 252) : QColor(240, 240, 240));
    p.drawRoundedRect(QRectF(s * 0.04, s * 0.04, s * 0.92, s * 0.92), s * 0.12, s * 0.12);

    switch (kind) {
    case ProgramArtKind::Visual: {
        QPainterPath eye;
        eye.moveTo(s * 0.15, s * 0.5);
        eye.quadTo(s * 0.5, s * 0.15, s * 0.85, s * 0.5);
        eye.quadTo(s * 0.5, s * 0.85, s * 0.15, s * 0.5);
        p.setBrush(Qt::white);
        p.drawPath(eye);
        p.setBrush(accent);
        p.drawEllipse(QPointF(s * 0.5, s * 0.5), s * 0.14, s * 0.14);
        p.setBrush(ink);
        p.drawEllipse(QPointF(s * 0.5, s * 0.5), s * 0.06, s * 0.06);
        break;
    }
    case ProgramArtKind::Hearing: {
        p.setBrush(Qt::NoBrush);
        QPainterPath ear;
        ear.moveTo(s * 0.35, s * 0.7);
        ear.cubicTo(s * 0.2, s * 0.55, s * 0.25, s * 0.2, s * 0.5, s * 0.22);
        ear.cubicTo(s * 0.72, s * 0.24, s * 0.7, s * 0.5, s * 0.55, s * 0.58);
        ear.cubicTo(s * 0.45, s * 0.64, s * 0.5, s * 0.8, s * 0.38, s * 0.8);
        p.drawPath(ear);
        p.setPen(QPen(accent, s / 28.0));
        for (int i = 1; i <= 3; ++i) {
            const double r = s * 0.08 * i;
            p.drawArc(QRectF(s * 0.72 - r, s * 0.45 - r, 2 * r, 2 * r), -45 * 16, 90 * 16);
        }
        break;
    }
    case ProgramArtKind::Cognition: {
        p.setBrush(accent);
        const QPointF nodes[] = {{0.3, 0.35}, {0.55, 0.25}, {0.72, 0.45}, {0.5, 0.55}, {0.32, 0.68}, {0.65, 0.72}};
        for (int i = 0; i < 6; ++i)
            for (int j = i + 1; j < 6; j += 2) p.drawLine(nodes[i] * s, nodes[j] * s);
        for (const auto& n : nodes) p.drawEllipse(n * s, s * 0.06, s * 0.06);
        break;
    }
    case ProgramArtKind::Motor: {
        QPolygonF arrow({{0.32, 0.2}, {0.32, 0.72}, {0.45, 0.6}, {0.55, 0.82}, {0.63, 0.78}, {0.53, 0.56}, {0.7, 0.56}});
        for (auto& pt : arrow) pt *= s;
        p.setBrush(Qt::white);
        p.drawPolygon(arrow);
        p.setPen(QPen(accent, s / 30.0, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        QPainterPath trail;
        trail.moveTo(s * 0.85, s * 0.85);
        trail.cubicTo(s * 0.9, s * 0.6, s * 0.6, s * 0.75, s * 0.72, s * 0.5);
        p.drawPath(trail);
        break;
    }
    case ProgramArtKind::Suite: {
        p.setBrush(accent);
        p.drawEllipse(QPointF(s * 0.5, s * 0.5), s * 0.25, s * 0.25);
        break;
    }
    }
    return pixmap;
}

}  // namespace velmora
