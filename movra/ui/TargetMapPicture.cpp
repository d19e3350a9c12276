#include "movra/ui/TargetMapPicture.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include <QFont>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>

#include "common/ui/QtHelpers.h"
#include "movra/core/FigurePlacement.h"

namespace velmora::movra {

namespace {

constexpr int kTintAlpha = 150;
const QColor kNoValue(150, 150, 150);
// Outlines, circles and leader lines are dark strokes on a white halo, so
// they show on light and dark buttons alike.
const QColor kStroke(20, 20, 20);
const QColor kHalo(255, 255, 255);
const QColor kCircleTooClose(200, 0, 40);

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

QPen pen(const QColor& colour, double width, Qt::PenStyle style = Qt::SolidLine) {
    QPen p(colour, width, style, Qt::FlatCap, Qt::MiterJoin);
    if (style == Qt::CustomDashLine) p.setDashPattern({3, 2});
    return p;
}

// A failing target's outline: solid for AA, dashed for AAA only; a passing
// one keeps a thin edge in its tint.
void drawOutline(QPainter& painter, const QRectF& rect, const TargetSizeCheck& size, const QColor& tint) {
    painter.setBrush(Qt::NoBrush);
    if (size.minimum == SizeVerdict::Fail) {
        painter.setPen(pen(kHalo, 5));
        painter.drawRect(rect);
        painter.setPen(pen(kStroke, 3));
        painter.drawRect(rect);
    } else if (size.enhanced == SizeVerdict::Fail) {
        painter.setPen(pen(kHalo, 4));
        painter.drawRect(rect);
        painter.setPen(pen(kStroke, 2, Qt::CustomDashLine));
        painter.drawRect(rect);
    } else {
        painter.setPen(pen(tint.darker(150), 1));
        painter.drawRect(rect);
    }
}

// The 24 CSS px circle of an undersized target: red where it meets another
// target or circle.
void drawSpacingCircle(QPainter& painter, const TargetSizeCheck& size) {
    const QPointF centre(size.circleX, size.circleY);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(pen(kHalo, 3.5));
    painter.drawEllipse(centre, size.circleRadius, size.circleRadius);
    painter.setPen(pen(size.spacingClear ? kStroke : kCircleTooClose, 1.5, Qt::CustomDashLine));
    painter.drawEllipse(centre, size.circleRadius, size.circleRadius);
}

PlacementBox figureSize(const QFontMetrics& metrics, const QString& figure) {
    return {0, 0, static_cast<double>(metrics.horizontalAdvance(figure) + 8), static_cast<double>(metrics.height() + 2)};
}

// The figure in a white box with a dark edge, readable on any colour, and its
// leader line when it stands away from its target.
void drawFigure(QPainter& painter, const FigurePlace& place, const QString& figure) {
    if (place.leader) {
        const QLineF leader(place.fromX, place.fromY, place.toX, place.toY);
        painter.setPen(QPen(kHalo, 3, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(leader);
        painter.setPen(QPen(kStroke, 1.2));
        painter.drawLine(leader);
        painter.setPen(Qt::NoPen);
        painter.setBrush(kStroke);
        painter.drawEllipse(leader.p1(), 2, 2);
    }
    const QRectF box(place.box.left, place.box.top, place.box.width, place.box.height);
    painter.setPen(QPen(QColor(60, 60, 60), 1));
    painter.setBrush(QColor(255, 255, 255));
    painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    painter.setPen(Qt::black);
    painter.drawText(box, Qt::AlignCenter, figure);
}

// A swatch and its words; returns the x after them.
int swatch(QPainter& painter, int x, int y, const QColor& colour, const QString& words) {
    painter.setPen(QColor(60, 60, 60));
    painter.setBrush(colour);
    painter.drawRect(QRect(x, y + 2, 16, 16));
    const int width = painter.fontMetrics().horizontalAdvance(words);
    painter.drawText(QRect(x + 22, y, width + 4, 20), Qt::AlignLeft | Qt::AlignVCenter, words);
    return x + 22 + width + 24;
}

void drawScale(QPainter& painter, int x, int y, const TargetAnalysis& analysis, TargetMeasure measure) {
    if (measure == TargetMeasure::TargetSize) {
        x = swatch(painter, x, y, difficultyColour(0), "passes AA and AAA (or an exception)");
        x = swatch(painter, x, y, difficultyColour(0.5), "fails AAA (2.5.5) only");
        swatch(painter, x, y, difficultyColour(1), "fails AA (2.5.8)");
        return;
    }
    const MeasureInfo& info = measureInfo(measure);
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

    const QRect bar(x + 48, y + 2, 320, 16);
    QLinearGradient gradient(bar.topLeft(), bar.topRight());
    for (int i = 0; i <= kScaleSteps; ++i) gradient.setColorAt(double(i) / kScaleSteps, kScale[i]);
    painter.setPen(QColor(60, 60, 60));
    painter.setBrush(gradient);
    painter.drawRect(bar);
    painter.drawText(QRect(x, y, 44, 20), Qt::AlignRight | Qt::AlignVCenter, "easy");
    painter.drawText(QRect(bar.right() + 6, y, 40, 20), Qt::AlignLeft | Qt::AlignVCenter, "hard");
    if (any) {
        const QString from = qs(figureText(easy, info.decimals)), to = qs(figureText(hard, info.decimals));
        painter.drawText(QRect(bar.right() + 50, y, 200, 20), Qt::AlignLeft | Qt::AlignVCenter,
                         "from " + from + " to " + to);
    }
    swatch(painter, bar.right() + 260, y, kNoValue, "no value");
}

// The outline styles and the circle, each drawn as on the map.
void drawOutlineKey(QPainter& painter, int x, int y) {
    auto key = [&](int at, const TargetSizeCheck& size, const QString& words) {
        drawOutline(painter, QRectF(at + 2, y + 3, 26, 14), size, QColor(230, 230, 230));
        painter.setPen(QColor(40, 40, 40));
        const int width = painter.fontMetrics().horizontalAdvance(words);
        painter.drawText(QRect(at + 36, y, width + 4, 20), Qt::AlignLeft | Qt::AlignVCenter, words);
        return at + 36 + width + 28;
    };
    TargetSizeCheck failsAA;
    failsAA.minimum = failsAA.enhanced = SizeVerdict::Fail;
    TargetSizeCheck failsAAA;
    failsAAA.enhanced = SizeVerdict::Fail;
    x = key(x, failsAA, "fails 2.5.8 (AA): under 24 × 24 CSS px and too close");
    x = key(x, failsAAA, "fails 2.5.5 (AAA) only: under 44 × 44 CSS px");

    TargetSizeCheck circle;
    circle.circleX = x + 10;
    circle.circleY = y + 10;
    circle.circleRadius = 8;
    circle.spacingClear = true;
    drawSpacingCircle(painter, circle);
    const QString words = "24 CSS px circle of an undersized target, red where too close";
    painter.setPen(QColor(40, 40, 40));
    painter.drawText(QRect(x + 26, y, 700, 20), Qt::AlignLeft | Qt::AlignVCenter, words);
}

void drawLegend(QPainter& painter, const QRect& strip, const TargetAnalysis& analysis, TargetMeasure measure) {
    painter.fillRect(strip, QColor(250, 250, 250));
    painter.setPen(QColor(60, 60, 60));
    painter.drawLine(strip.topLeft(), strip.topRight());

    const int x = strip.left() + 16;
    const int top = strip.top() + 6;
    QFont font = painter.font();
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRect(x, top, strip.width() - 32, 20), Qt::AlignLeft | Qt::AlignVCenter,
                     qs(measureInfo(measure).title) + "  —  " + analysisDescription(analysis));
    font.setBold(false);
    painter.setFont(font);

    drawScale(painter, x, top + 27, analysis, measure);
    drawOutlineKey(painter, x, top + 54);
    painter.setPen(Qt::black);
    painter.drawText(QRect(x, top + 81, strip.width() - 32, 20), Qt::AlignLeft | Qt::AlignVCenter,
                     qs(sizeRuleSummary(analysis)));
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

QImage targetMapImage(const QImage& picture, const TargetAnalysis& analysis, TargetMeasure measure,
                      MapOptions options) {
    const QSize area = picture.size().expandedTo(QSize(1280, 800));
    QImage map(area.width(), area.height() + kMapLegendHeight, QImage::Format_RGB32);
    map.fill(Qt::white);
    QPainter painter(&map);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.drawImage(0, 0, picture);

    const std::vector<std::optional<double>> difficulty = difficultyOf(analysis, measure);
    const std::size_t count = analysis.targets.size();
    std::vector<QColor> tints(count);
    for (std::size_t i = 0; i < count; ++i) {
        const LayoutTarget& t = analysis.targets[i].target;
        tints[i] = difficulty[i] ? difficultyColour(*difficulty[i]) : kNoValue;
        QColor fill = tints[i];
        fill.setAlpha(kTintAlpha);
        painter.fillRect(QRectF(t.left, t.top, t.width, t.height).normalized(), fill);
    }
    for (std::size_t i = 0; i < count; ++i) {
        const LayoutTarget& t = analysis.targets[i].target;
        drawOutline(painter, QRectF(t.left, t.top, t.width, t.height).normalized(), analysis.targets[i].size, tints[i]);
    }
    for (const TargetFigures& figures : analysis.targets)
        if (figures.size.undersized) drawSpacingCircle(painter, figures.size);

    QFont font = painter.font();
    font.setPixelSize(13);
    font.setBold(true);
    painter.setFont(font);
    if (options.figures) {
        const QFontMetrics metrics(font);
        std::vector<QString> texts;
        std::vector<PlacementBox> targets, sizes;
        for (const TargetFigures& figures : analysis.targets) {
            const std::string figure = figureOf(figures, measure);
            texts.push_back(figure.empty() ? QString("–") : qs(figure));
            targets.push_back({figures.target.left, figures.target.top, figures.target.width, figures.target.height});
            sizes.push_back(figureSize(metrics, texts.back()));
        }
        const PlacementBox whole{0, 0, static_cast<double>(area.width()), static_cast<double>(area.height())};
        const std::vector<FigurePlace> places = placeFigures(targets, sizes, whole);
        for (std::size_t i = 0; i < count; ++i) drawFigure(painter, places[i], texts[i]);
    }

    QFont plain = painter.font();
    plain.setPixelSize(14);
    plain.setBold(false);
    painter.setFont(plain);
    drawLegend(painter, QRect(0, area.height(), area.width(), kMapLegendHeight), analysis, measure);
    return map;
}

}  // namespace velmora::movra
