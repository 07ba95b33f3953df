#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>

class QPainter;

namespace nbr::Sparkline {

// A line without axes, small enough for a table cell: x in seconds since 1970 placed on the
// window's span (so every row's line shares one time axis, and a gap in the data stays a gap),
// y scaled to the line's own lowest and highest value. A flat line sits in the middle. Points
// that are not finite break the line. The latest point gets a dot, the value the row shows.
struct Span {
    double start = 0;
    double end = 0;
    bool isEmpty() const { return !(end > start); }
};

// Whether there is anything to draw: at least one finite point inside the span.
bool hasLine(const QList<QPointF> &points, Span span);

// The line's points in the rectangle's coordinates, one polyline per unbroken run.
QList<QPolygonF> polylines(const QList<QPointF> &points, Span span, const QRectF &area);

void paint(QPainter *painter, const QRectF &area, const QList<QPointF> &points, Span span, const QColor &color);

} // namespace nbr::Sparkline
