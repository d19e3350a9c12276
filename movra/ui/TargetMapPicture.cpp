#include "movra/ui/TargetMapPicture.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include <QFont>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>

#include "common/ui/QtHelpers.h"

namespace velmora::movra {

namespace {

constexpr int kLegendHeight = 64;
constexpr int kTintAlpha = 175;
const QColor kNoValue(150, 150, 150);

// Blue through yellow to red: the ends stay apart in hue and lightness with
// red-green deficiency, and the middle is strong enough to show on a white
// button. Light blue and orange between them keep the mixes from turning grey.
const QColor kScale[] = {QColor(44, 123, 182), QColor(140, 200, 225), QColor(254, 210, 100), QColor(250, 150, 70),
                         QColor(215, 25, 28)};
constexpr int kScaleSteps = static_cast<int>(std::size(kScale)) - 1;

QString deviceName(PointingDevice device) {
    switch (device) {
    case PointingDevice::Mouse:
        return "Mouse";
    case PointingDevice::TrackBall:
        return "TrackBall";
    case PointingDevice::Touch:
        return "Touch";
    case PointingDevice::Stylus:
        return "Stylus";
    }
    return {};
}

QString adaptationNames(const AdaptationChoices& choices) {
    QStringList names;
    if (choices.gravityWell) names << "Gravity Well";
    if (choices.expAvg) names << "ExpAvg";
    if (choices.damping) names << "Damping";
    return names.join(" ");
}

// The figure in a white box at the target's centre.
void drawFigure(QPainter& painter, const QRectF& target, const QString& figure) {
    const QFontMetrics metrics(painter.font());
    const QRectF text = metrics.boundingRect(figure);
    QRectF box(0, 0, text.width() + 8, metrics.height() + 2);
    box.moveCenter(target.center());
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 230));
    painter.drawRoundedRect(box, 3, 3);
    painter.setPen(Qt::black);
    painter.drawText(box, Qt::AlignCenter, figure);
}

void drawLegend(QPainter& painter, const QRect& strip, const TargetAnalysis& analysis, TargetMeasure measure) {
    const MeasureInfo& info = measureInfo(measure);
    painter.fillRect(strip, QColor(250, 250, 250));
    painter.setPen(QColor(60, 60, 60));
    painter.drawLine(strip.topLeft(), strip.topRight());

    // The figures at the two ends of the scale.
    double lowest = INFINITY, highest = -INFINITY;
    for (const TargetFigures& figures : analysis.targets) {
        if (auto value = valueOf(figures, measure)) {
            lowest = std::min(lowest, *value);
            highest = std::max(highest, *value);
        }
    }
    const bool any = lowest <= highest;
    const double easy = info.harderWhenHigher ? lowest : highest;
    const double hard = info.harderWhenHigher ? highest : lowest;

    const int x = strip.left() + 16;
    const int top = strip.top() + 8;
    QFont bold = painter.font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(Qt::black);
    painter.drawText(QRect(x, top, strip.width() - 32, 20), Qt::AlignLeft | Qt::AlignVCenter,
                     qs(info.caption) + "  —  " + analysisDescription(analysis));
    bold.setBold(false);
    painter.setFont(bold);

    const QRect bar(x + 48, top + 28, 320, 16);
    QLinearGradient gradient(bar.topLeft(), bar.topRight());
    for (int i = 0; i <= kScaleSteps; ++i) gradient.setColorAt(double(i) / kScaleSteps, kScale[i]);
    painter.setPen(QColor(60, 60, 60));
    painter.setBrush(gradient);
    painter.drawRect(bar);
    painter.drawText(QRect(x, bar.top() - 2, 44, 20), Qt::AlignRight | Qt::AlignVCenter, "easy");
    painter.drawText(QRect(bar.right() + 6, bar.top() - 2, 40, 20), Qt::AlignLeft | Qt::AlignVCenter, "hard");
    if (any) {
        const QString from = qs(figureText(easy, info.decimals)), to = qs(figureText(hard, info.decimals));
        painter.drawText(QRect(bar.right() + 50, bar.top() - 2, 400, 20), Qt::AlignLeft | Qt::AlignVCenter,
                         "from " + from + " to " + to);
    }

    // Targets without a value.
    const QRect none(bar.right() + 260, bar.top(), 16, 16);
    painter.setBrush(kNoValue);
    painter.drawRect(none);
    painter.drawText(QRect(none.right() + 6, none.top() - 2, 120, 20), Qt::AlignLeft | Qt::AlignVCenter, "no value");
}

}  // namespace

QColor difficultyColour(double difficulty) {
    const double d = std::clamp(difficulty, 0.0, 1.0) * kScaleSteps;
    const int segment = std::min(static_cast<int>(d), kScaleSteps - 1);
    const double t = d - segment;
    const QColor& a = kScale[segment];
    const QColor& b = kScale[segment + 1];
    auto mix = [t](int from, int to) { return static_cast<int>(std::lround(from + (to - from) * t)); };
    return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()));
}

QString analysisDescription(const TargetAnalysis& analysis) {
    QString text = deviceName(analysis.device);
    const QString adaptations = adaptationNames(analysis.adaptations);
    if (!adaptations.isEmpty()) text += ", " + adaptations;
    return text + ", " + QString::number(analysis.runs) + " runs per target";
}

QImage targetMapImage(const QImage& picture, const TargetAnalysis& analysis, TargetMeasure measure) {
    const QSize area = picture.size().expandedTo(QSize(1280, 800));
    QImage map(area.width(), area.height() + kLegendHeight, QImage::Format_RGB32);
    map.fill(Qt::white);
    QPainter painter(&map);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.drawImage(0, 0, picture);

    QFont font = painter.font();
    font.setPixelSize(13);
    font.setBold(true);
    painter.setFont(font);
    const std::vector<std::optional<double>> difficulty = difficultyOf(analysis, measure);
    for (std::size_t i = 0; i < analysis.targets.size(); ++i) {
        const TargetFigures& figures = analysis.targets[i];
        const QRectF rect(figures.target.left, figures.target.top, figures.target.width, figures.target.height);
        QColor colour = difficulty[i] ? difficultyColour(*difficulty[i]) : kNoValue;
        painter.setPen(QPen(colour.darker(125), 3));
        colour.setAlpha(kTintAlpha);
        painter.setBrush(colour);
        painter.drawRect(rect);
        const std::string figure = figureOf(figures, measure);
        drawFigure(painter, rect, figure.empty() ? QString("–") : qs(figure));
    }

    QFont plain = painter.font();
    plain.setPixelSize(14);
    plain.setBold(false);
    painter.setFont(plain);
    drawLegend(painter, QRect(0, area.height(), area.width(), kLegendHeight), analysis, measure);
    return map;
}

}  // namespace velmora::movra
