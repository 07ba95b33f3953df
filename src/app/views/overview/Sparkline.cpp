#include "views/overview/Sparkline.h"

#include <QPainter>
#include <QPolygonF>

#include <cmath>

namespace nbr::Sparkline {

namespace {
bool usable(const QPointF &point, Span span)
{
    return std::isfinite(point.x()) && std::isfinite(point.y()) && point.x() >= span.start && point.x() <= span.end;
}
} // namespace

bool hasLine(const QList<QPointF> &points, Span span)
{
    if (span.isEmpty())
        return false;
    return std::any_of(points.cbegin(), points.cend(), [span](const QPointF &point) { return usable(point, span); });
}

QList<QPolygonF> polylines(const QList<QPointF> &points, Span span, const QRectF &area)
{
    QList<QPolygonF> runs;
    if (span.isEmpty() || area.isEmpty())
        return runs;
    double low = INFINITY;
    double high = -INFINITY;
    for (const auto &point : points) {
        if (!usable(point, span))
            continue;
        low = std::min(low, point.y());
        high = std::max(high, point.y());
    }
    if (!(low <= high))
        return runs;
    const double width = span.end - span.start;
    const double height = high - low;
    QPolygonF run;
    for (const auto &point : points) {
        if (!usable(point, span)) {
            if (!run.isEmpty())
                runs.append(std::exchange(run, {}));
            continue;
        }
        const double x = area.left() + (point.x() - span.start) / width * area.width();
        // Top is the highest value; a line that never moves is drawn across the middle.
        const double y = height > 0 ? area.bottom() - (point.y() - low) / height * area.height() : area.center().y();
        run.append(QPointF(x, y));
    }
    if (!run.isEmpty())
        runs.append(run);
    return runs;
}

void paint(QPainter *painter, const QRectF &area, const QList<QPointF> &points, Span span, const QColor &color)
{
    // The dot's radius and the stroke's half width stay inside the area.
    constexpr double dot = 2.0;
    const QRectF inner = area.adjusted(dot, dot, -dot, -dot);
    const auto runs = polylines(points, span, inner);
    if (runs.isEmpty())
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Bevelled joins: at this width they look as round ones do, for a fraction of the stroking.
    painter->setPen(QPen(color, 1.5, Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin));
    painter->setBrush(Qt::NoBrush);
    for (const auto &run : runs) {
        // A point between two gaps has no neighbour to join: it is drawn as a point.
        if (run.size() == 1)
            painter->drawPoint(run.constFirst());
        else
            painter->drawPolyline(run);
    }
    painter->setPen(Qt::NoPen);
    painter->setBrush(color);
    const QPointF latest = runs.constLast().constLast();
    painter->drawEllipse(latest, dot, dot);
    painter->restore();
}

} // namespace nbr::Sparkline
