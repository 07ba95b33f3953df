#include "views/chart/AlertShading.h"

#include "views/alerts/SeverityStyle.h"
#include "views/style/Theme.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>

namespace nbr::AlertShading {

namespace {
constexpr double leastWidth = 2;
constexpr double labelPadding = 3;
constexpr double labelGap = 6;
// Narrower than this, a name says nothing.
constexpr double leastLabelWidth = 28;

// Opaque mixes with the chart's background, as the grid's are: a band under the lines costs no
// blending on every repaint. Alerts on the panel's own metric are shaded more strongly.
QColor bandColor(const AlertSpan &span, const QWidget *widget)
{
    return Theme::over(
        SeverityStyle::color(span.severity), span.onPanel ? 0.16 : 0.10, Theme::controlBackground(widget));
}
} // namespace

QList<Band> layout(const QList<AlertSpan> &spans, const ChartGeometry &geometry, const QFontMetricsF &metrics)
{
    QList<Band> bands;
    const QRectF plot = geometry.plot();
    if (geometry.isEmpty())
        return bands;
    const auto &window = geometry.window();
    // Where the label rows end so far and which band holds each row's last label.
    std::array<double, 2> rowEnd{plot.left(), plot.left()};
    std::array<qsizetype, 2> rowLast{-1, -1};
    const double rowHeight = metrics.height() + 2;
    for (const auto &span : spans) {
        if (span.end < window.start || span.start > window.end)
            continue;
        const double left = std::clamp(geometry.xOf(span.start), plot.left(), plot.right());
        double right = std::clamp(geometry.xOf(span.end), plot.left(), plot.right());
        right = std::max(right, std::min(left + leastWidth, plot.right()));
        Band band{span, QRectF(QPointF(left, plot.top()), QPointF(right, plot.bottom())), {}, {}};

        const double labelLeft = left + labelPadding;
        // The first row unless the band opens where a label already runs.
        int row = rowEnd[0] <= labelLeft - labelGap ? 0 : (rowEnd[1] <= labelLeft - labelGap ? 1 : -1);
        if (row < 0) {
            // Both rows run on here: the earlier labels give way at this band's start.
            row = rowEnd[0] <= rowEnd[1] ? 0 : 1;
        }
        if (const qsizetype previous = rowLast[size_t(row)]; previous >= 0) {
            Band &before = bands[previous];
            const double room = labelLeft - labelGap - before.labelArea.left();
            if (room < leastLabelWidth) {
                before.labelArea = {};
                before.label.clear();
            } else if (before.labelArea.width() > room) {
                before.label = metrics.elidedText(before.span.label, Qt::ElideRight, room - 2 * labelPadding);
                before.labelArea.setWidth(room);
            }
        }
        // A band near the plot's end names itself leftwards from there, over what came before it,
        // as far as the previous name on its row allows.
        const qsizetype previous = rowLast[size_t(row)];
        const double free = previous >= 0 && !bands[previous].labelArea.isEmpty()
            ? bands[previous].labelArea.right() + labelGap
            : plot.left() + labelPadding;
        const double wanted = metrics.horizontalAdvance(span.label) + 2 * labelPadding;
        double start = labelLeft;
        if (plot.right() - labelPadding - start < wanted)
            start = std::min(labelLeft, std::max(free, plot.right() - labelPadding - wanted));
        const double room = plot.right() - start - labelPadding;
        if (room >= leastLabelWidth) {
            band.label = metrics.elidedText(span.label, Qt::ElideRight, room - 2 * labelPadding);
            const double width = std::min(room, metrics.horizontalAdvance(band.label) + 2 * labelPadding);
            band.labelArea = QRectF(start, plot.top() + 2 + row * rowHeight, width, metrics.height());
            rowEnd[size_t(row)] = band.labelArea.right();
            rowLast[size_t(row)] = bands.size();
        }
        bands.append(band);
    }
    return bands;
}

void paintBands(QPainter &painter, const QList<Band> &bands, const QRectF &plot, const QWidget *widget)
{
    painter.save();
    painter.setClipRect(plot);
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const auto &band : bands)
        painter.fillRect(band.area, bandColor(band.span, widget));
    for (const auto &band : bands) {
        const QColor edge
            = Theme::over(SeverityStyle::color(band.span.severity), 0.7, Theme::controlBackground(widget));
        painter.setPen(QPen(edge, 1));
        painter.drawLine(band.area.topLeft(), band.area.bottomLeft());
        // An open alert runs on past the plot's end: it has no closing edge.
        if (!band.span.open)
            painter.drawLine(band.area.topRight(), band.area.bottomRight());
    }
    painter.restore();
}

void paintLabels(QPainter &painter, const QList<Band> &bands, const QWidget *widget)
{
    painter.save();
    for (const auto &band : bands) {
        if (band.label.isEmpty())
            continue;
        // Mostly opaque: the name reads over the lines, which still show through it.
        QColor pill = bandColor(band.span, widget);
        pill.setAlphaF(0.8f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(pill);
        painter.drawRoundedRect(band.labelArea, 3, 3);
        painter.setPen(SeverityStyle::textColor(band.span.severity, widget, bandColor(band.span, widget)));
        painter.drawText(
            band.labelArea.adjusted(labelPadding, 0, -labelPadding, 0), Qt::AlignLeft | Qt::AlignVCenter, band.label);
    }
    painter.restore();
}

} // namespace nbr::AlertShading
