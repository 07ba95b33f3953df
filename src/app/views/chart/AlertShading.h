#pragma once

#include "alerts/AlertSpans.h"
#include "chart/ChartGeometry.h"

#include <QFontMetricsF>
#include <QList>
#include <QRectF>

class QPainter;
class QWidget;

// How a chart shows the alerts of its resource: a band over each alert's span in its severity's
// colour (an open one reaching to now), an edge where it opened and, once closed, where it closed,
// and the policy's name at the band's top.
namespace nbr::AlertShading {

struct Band {
    AlertSpan span;
    // The shaded part of the plot (at least two points wide, so a short alert still shows).
    QRectF area;
    // Where the name goes and the name as it fits there; empty where there is no room.
    QRectF labelArea;
    QString label;
};

// The bands of the spans in the plot, oldest first; spans wholly outside the window are left out.
// Labels run from the band's start along the plot's top (or, near the plot's end, leftwards from
// there), each cut short where the next one begins; a band that opens inside another one labels a
// second row.
QList<Band> layout(const QList<AlertSpan> &spans, const ChartGeometry &geometry, const QFontMetricsF &metrics);

// Under the grid and the lines.
void paintBands(QPainter &painter, const QList<Band> &bands, const QRectF &plot, const QWidget *widget);
// Over the lines, so a name stays readable.
void paintLabels(QPainter &painter, const QList<Band> &bands, const QWidget *widget);

} // namespace nbr::AlertShading
