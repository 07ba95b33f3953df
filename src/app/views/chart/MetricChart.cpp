#include "views/chart/MetricChart.h"

#include "chart/ChartMath.h"
#include "chart/TimeAxis.h"
#include "time/TimeTexts.h"
#include "views/accessibility/Announcements.h"
#include "views/style/Theme.h"

#include <QAccessible>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace nbr {

namespace {
constexpr double lineWidth = 1.6;
constexpr double pointSymbolArea = 24;
// A legend entry's mark: a short line sample, then the name.
constexpr double legendMarkWidth = 20;

// Whether a list handed over is the one already held (shared, so it costs no pass over points).
bool sameList(const QList<Series> &a, const QList<Series> &b)
{
    return a.size() == b.size() && (a.isEmpty() || a.constData() == b.constData());
}

const QList<QColor> &seriesPalette()
{
    static const QList<QColor> colors{Theme::systemBlue(), Theme::neutralGrey(), Theme::systemOrange(),
        Theme::systemPurple(), Theme::systemTeal(), Theme::systemPink()};
    return colors;
}
} // namespace

MetricChart::MetricChart(QWidget *parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setMinimumHeight(120);
    setAttribute(Qt::WA_Hover);
    // The focus ring is drawn in this margin, so it never covers a label or the legend.
    setContentsMargins(focusRingRoom, focusRingRoom, focusRingRoom, focusRingRoom);
    updateValueMarks();
}

QRectF MetricChart::content() const
{
    return QRectF(contentsRect());
}

double MetricChart::gutter() const
{
    return std::max(ownGutter(), m_sharedGutter);
}

void MetricChart::setSharedGutter(double gutter)
{
    if (gutter == m_sharedGutter)
        return;
    m_sharedGutter = gutter;
    m_timeAxis.reset();
    m_lines.reset();
    update();
}

void MetricChart::updateValueMarks()
{
    // Counts whose values are all whole (instances, connections) get whole marks.
    bool whole = m_unit == MetricUnit::count;
    for (const auto &series : std::as_const(m_series)) {
        for (const auto &point : series.points) {
            if (!whole)
                break;
            whole = !std::isfinite(point.value) || point.value == std::floor(point.value);
        }
    }
    m_valueMarks = ValueAxis::marks(m_unit, m_yMax, whole);
    // The room for the labels follows their texts; the resource's other charts hear of a change.
    const auto before = m_valueLabelWidth;
    m_valueLabelWidth.reset();
    if (before && *before != valueLabelWidth())
        Q_EMIT ownGutterChanged();
}

QColor MetricChart::colorFor(int seriesIndex)
{
    return seriesPalette()[seriesIndex % seriesPalette().size()];
}

QColor MetricChart::drawnColor(qsizetype seriesIndex) const
{
    if (!isPast(seriesIndex))
        return colorFor(int(std::min<qsizetype>(seriesIndex, 5)));
    const QColor own = colorFor(int(std::min<qsizetype>(seriesIndex - m_pastFrom, 5)));
    return Theme::over(own, 0.5, Theme::controlBackground(this));
}

void MetricChart::setData(QList<Series> series, MetricUnit unit, TimeWindow window, QList<Series> past)
{
    // The card hands over the same (shared) lists on every hover and clock move: only new lists
    // cost a pass over their points.
    const bool sameSeries = sameList(series, m_given) && sameList(past, m_givenPast);
    if (sameSeries && unit == m_unit && window == m_window)
        return;
    const bool unitChanged = unit != m_unit;
    m_unit = unit;
    if (!sameSeries) {
        m_pastFrom = past.isEmpty() ? -1 : series.size();
        m_given = std::move(series);
        m_givenPast = std::move(past);
        m_series = m_givenPast.isEmpty() ? m_given : m_given + m_givenPast;
        m_yMax = ChartMath::yMax(m_series);
        m_extremes = ChartMath::extremes(m_series);
    }
    if (!sameSeries || unitChanged)
        updateValueMarks();
    m_window = std::move(window);
    m_lines.reset();
    m_legendPositions.reset();
    update();
}

void MetricChart::setHoverDate(std::optional<QDateTime> date)
{
    if (date == m_hoverDate)
        return;
    m_hoverDate = std::move(date);
    update();
    Q_EMIT hoverDateChanged(m_hoverDate);
}

QList<QPointF> MetricChart::legendPositions() const
{
    // Asked for by every layout question (the plot's top depends on it): worked out once per
    // series, unit, width and font.
    if (m_legendPositions && m_legendWidth == width())
        return *m_legendPositions;
    QList<QPointF> positions;
    m_legendWidth = width();
    m_legendPositions = positions;
    if (!showsLegend())
        return positions;
    const QFontMetricsF metrics(Theme::caption(this));
    const double valueRoom = legendValueRoom();
    const QRectF room = content();
    double x = 0;
    int row = 0;
    for (const auto &series : m_series) {
        const double entry = legendMarkWidth + metrics.horizontalAdvance(series.name) + valueRoom;
        // Entries that do not fit go on the next line.
        if (x > 0 && x + entry > room.width()) {
            ++row;
            x = 0;
        }
        positions.append(QPointF(room.left() + x, room.top() + row * (metrics.height() + 2)));
        x += entry + 12;
    }
    m_legendPositions = positions;
    return positions;
}

double MetricChart::legendValueRoom() const
{
    // As wide as the longest value any point can show (the top, the smallest with its many
    // decimals, the lowest with its minus): the entries keep their places whatever value the
    // pointer shows.
    const QFontMetricsF metrics(Theme::caption(this));
    double widest
        = std::max(metrics.horizontalAdvance(format(m_unit, m_yMax)), metrics.horizontalAdvance(QStringLiteral("—")));
    for (const auto &value : {m_extremes.highest, m_extremes.smallestPositive, m_extremes.lowest}) {
        if (value)
            widest = std::max(widest, metrics.horizontalAdvance(format(m_unit, *value)));
    }
    return 5 + widest;
}

QList<QRectF> MetricChart::legendEntries() const
{
    QList<QRectF> entries;
    const auto positions = legendPositions();
    const QFontMetricsF metrics(Theme::caption(this));
    const double valueRoom = legendValueRoom();
    for (qsizetype s = 0; s < positions.size(); ++s)
        entries.append(QRectF(positions[s],
            QSizeF(legendMarkWidth + metrics.horizontalAdvance(m_series.at(s).name) + valueRoom, metrics.height())));
    return entries;
}

QRectF MetricChart::legendArea() const
{
    const auto positions = legendPositions();
    if (positions.isEmpty())
        return {};
    const QFontMetricsF metrics(Theme::caption(this));
    const QRectF room = content();
    return QRectF(room.left(), room.top(), room.width(), positions.constLast().y() - room.top() + metrics.height() + 4);
}

QRectF MetricChart::plotArea() const
{
    const QRectF room = content();
    if (room.width() <= 0 || room.height() <= 0)
        return {};
    const QFontMetricsF metrics(Theme::caption(this));
    const double top = room.top() + legendArea().height() + metrics.height() / 2;
    const double bottom = room.bottom() - metrics.height() - 4;
    const double left = room.left() + gutter();
    return QRectF(QPointF(left, top), QPointF(room.right() - 1, bottom));
}

ChartGeometry MetricChart::geometry() const
{
    return ChartGeometry(plotArea(), m_window, m_yMax);
}

double MetricChart::valueLabelWidth() const
{
    if (!m_valueLabelWidth) {
        const QFontMetricsF metrics(Theme::caption(this));
        double width = 0;
        for (const auto &mark : m_valueMarks)
            width = std::max(width, metrics.horizontalAdvance(mark.text));
        m_valueLabelWidth = width;
    }
    return *m_valueLabelWidth;
}

MetricChart::ZoneCaption MetricChart::zoneCaption() const
{
    return timeAxis().zone;
}

QList<MetricChart::TimeLabel> MetricChart::timeLabels() const
{
    return timeAxis().labels;
}

const MetricChart::TimeAxisLayout &MetricChart::timeAxis() const
{
    const ChartGeometry geometry = this->geometry();
    const QRectF plot = geometry.plot();
    if (m_timeAxis && m_timeAxis->plot == plot && m_timeAxis->window == m_window)
        return *m_timeAxis;
    TimeAxisLayout layout{plot, m_window, {}, {}};
    if (!plot.isEmpty()) {
        const QFontMetricsF metrics(Theme::caption(this));
        // The zone is named at the end of the row of time labels.
        layout.zone.text = TimeTexts::zoneName(m_zone, m_window.end);
        const double zoneWidth = metrics.horizontalAdvance(layout.zone.text);
        layout.zone.area = QRectF(content().right() - zoneWidth, plot.bottom() + 2, zoneWidth, metrics.height());
        // Clear of the value labels, which end 6 points left of the plot, and of the zone's name.
        const double left = plot.left() - 2;
        const double right = layout.zone.area.left() - TimeAxis::gap;
        const auto measure = [&metrics](const QString &text) { return metrics.horizontalAdvance(text); };
        for (const auto &label : TimeAxis::labels(geometry, m_display.locale, m_zone, measure, left, right)) {
            const QRectF area(label.x - label.width / 2, plot.bottom() + 2, label.width, metrics.height());
            layout.labels.append({label.instant, label.text, label.shown ? area : QRectF()});
        }
    }
    m_timeAxis = std::move(layout);
    return *m_timeAxis;
}

void MetricChart::setTimeDisplay(TimeDisplay display)
{
    m_display = std::move(display);
    m_zone = m_display.zone();
    m_timeAxis.reset();
    update();
}

void MetricChart::changeEvent(QEvent *event)
{
    // Label widths and colours follow the font and palette.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        const auto before = m_valueLabelWidth;
        m_valueLabelWidth.reset();
        m_timeAxis.reset();
        m_lines.reset();
        m_legendPositions.reset();
        if (before && *before != valueLabelWidth())
            Q_EMIT ownGutterChanged();
    }
    QWidget::changeEvent(event);
}

void MetricChart::setLegendValues(const QStringList &values)
{
    if (values == m_legendValues)
        return;
    m_legendValues = values;
    if (showsLegend())
        update(legendArea().toAlignedRect());
}

void MetricChart::setReadout(const QString &readout)
{
    if (readout == m_readout)
        return;
    m_readout = readout;
    if (hasFocus() && !readout.isEmpty()) {
        QAccessibleValueChangeEvent event(this, readout);
        Announcements::announce(&event);
    }
}

void MetricChart::setAlertSpans(QList<AlertSpan> spans)
{
    if (spans == m_alertSpans)
        return;
    m_alertSpans = std::move(spans);
    update();
}

QList<AlertShading::Band> MetricChart::alertBands() const
{
    return AlertShading::layout(m_alertSpans, geometry(), QFontMetricsF(Theme::caption(this)));
}

qsizetype MetricChart::drawnPointCount() const
{
    return m_lines ? m_lines->pointCount : 0;
}

const MetricChart::Lines &MetricChart::lines(const ChartGeometry &geometry) const
{
    if (m_lines && m_lines->geometry == geometry)
        return *m_lines;
    Lines built;
    built.geometry = geometry;
    const QRectF &plot = geometry.plot();
    // One pixel column per device-independent pixel of the plot's width.
    const double columns = std::max(1.0, std::ceil(plot.width()));
    for (const auto &series : m_series) {
        QList<QPointF> points;
        points.reserve(series.points.size());
        for (const auto &point : series.points) {
            if (std::isfinite(point.value))
                points.append(QPointF(geometry.xOfMSecs(point.date.toMSecsSinceEpoch()), geometry.yOf(point.value)));
        }
        QPainterPath path;
        QList<QLineF> segments;
        if (double(points.size()) > columns) {
            // More points than columns: straight segments through each column's extremes. Drawn
            // as separate segments: stroking one long zigzag as a single outline costs far more.
            const QList<QPointF> kept = ChartMath::reduceToColumns(points, plot.left());
            segments.reserve(kept.size());
            for (qsizetype i = 1; i < kept.size(); ++i)
                segments.append(QLineF(kept[i - 1], kept[i]));
            built.pointCount += kept.size();
        } else if (points.size() >= 2) {
            // A monotone curve through every point, so the drawing never invents peaks.
            path.moveTo(points.first());
            const auto controls = ChartMath::monotoneControls(points);
            for (qsizetype i = 0; i < controls.size(); ++i)
                path.cubicTo(controls[i].first, controls[i].second, points[i + 1]);
            built.pointCount += points.size();
        }
        built.paths.append(path);
        built.segments.append(segments);
        built.symbols.append(drawsPoints(series) ? points : QList<QPointF>{});
    }
    m_lines = std::move(built);
    return *m_lines;
}

void MetricChart::paintLegendMark(QPainter &painter, qsizetype seriesIndex, const QRectF &mark) const
{
    // Drawn as the series is: a past window's line dashed, so it reads as the past in the legend
    // too, whatever its colour does on the theme's background.
    const double y = mark.center().y();
    QPen pen(drawnColor(seriesIndex), 2.4, Qt::SolidLine, Qt::FlatCap);
    if (isPast(seriesIndex))
        pen.setDashPattern({2.5, 1.5});
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawLine(QPointF(mark.left(), y), QPointF(mark.right(), y));
}

void MetricChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ChartGeometry geometry = this->geometry();
    const QRectF plot = geometry.plot();
    if (plot.isEmpty())
        return;
    const QFont captionFont = Theme::caption(this);
    const QFontMetricsF metrics(captionFont);
    painter.setFont(captionFont);
    // Grid lines and the rule are opaque mixes with the card's background: translucent strokes
    // cost a blend per pixel on every repaint.
    const QColor background = Theme::controlBackground(this);
    QColor grid;

    // Alerts: shaded under everything else, named over the lines (below).
    const auto alertBands = m_alertSpans.isEmpty() ? QList<AlertShading::Band>{} : this->alertBands();
    AlertShading::paintBands(painter, alertBands, plot, this);

    // Value axis: grid lines and labels on the left.
    grid = Theme::over(Theme::neutralGrey(), 0.20, background);
    for (const auto &mark : m_valueMarks) {
        const double y = geometry.yOf(mark.value);
        painter.setPen(QPen(grid, 1));
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        painter.setPen(Theme::secondaryText(this));
        const double left = content().left();
        const QRectF label(left, y - metrics.height() / 2, plot.left() - valueLabelGap - left, metrics.height());
        painter.drawText(label, Qt::AlignRight | Qt::AlignVCenter, mark.text);
    }

    // Time axis: grid lines and labels below.
    grid = Theme::over(Theme::neutralGrey(), 0.12, background);
    const TimeAxisLayout &timeAxis = this->timeAxis();
    for (const auto &label : timeAxis.labels) {
        const double x = geometry.xOf(label.instant);
        painter.setPen(QPen(grid, 1));
        painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
        if (label.area.isEmpty())
            continue;
        painter.setPen(Theme::secondaryText(this));
        painter.drawText(label.area, Qt::AlignCenter, label.text);
    }
    painter.setPen(Theme::secondaryText(this));
    painter.drawText(timeAxis.zone.area, Qt::AlignRight | Qt::AlignVCenter, timeAxis.zone.text);

    // Lines, then point symbols for series with only a few points.
    painter.save();
    painter.setClipRect(plot.adjusted(0, -lineWidth, 0, lineWidth));
    const Lines &drawn = lines(geometry);
    for (qsizetype s = 0; s < drawn.paths.size(); ++s) {
        const QColor color = drawnColor(s);
        painter.setPen(QPen(color, lineWidth, isPast(s) ? Qt::DashLine : Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        if (!drawn.paths[s].isEmpty())
            painter.drawPath(drawn.paths[s]);
        if (!drawn.segments[s].isEmpty())
            painter.drawLines(drawn.segments[s]);
        if (!drawn.symbols[s].isEmpty()) {
            const double radius = std::sqrt(pointSymbolArea / M_PI);
            painter.setPen(Qt::NoPen);
            painter.setBrush(color);
            for (const auto &point : drawn.symbols[s])
                painter.drawEllipse(point, radius, radius);
        }
    }
    painter.restore();
    AlertShading::paintLabels(painter, alertBands, this);

    // Legend above the plot.
    const auto positions = legendPositions();
    for (qsizetype s = 0; s < positions.size(); ++s) {
        const double x = positions[s].x();
        const double top = positions[s].y();
        paintLegendMark(painter, s, QRectF(x, top, legendMarkWidth - 4, metrics.height()));
        painter.setPen(Theme::secondaryText(this));
        const QString name = m_series.at(s).name;
        painter.drawText(QPointF(x + legendMarkWidth, top + metrics.ascent()), name);
        // Each series' own value beside its name: the latest, or the one at the hovered instant.
        const QString value = m_legendValues.value(s);
        if (!value.isEmpty()) {
            painter.setPen(Theme::primaryText(this));
            painter.drawText(
                QPointF(x + legendMarkWidth + 5 + metrics.horizontalAdvance(name), top + metrics.ascent()), value);
        }
    }

    // The keyboard focus: a ring in the palette's highlight colour, in the margin kept for it.
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
    }

    // The range being dragged: a band in the highlight colour.
    if (const auto range = draggedRange()) {
        const double left = std::clamp(std::min(*m_dragFrom, m_dragTo), plot.left(), plot.right());
        const double right = std::clamp(std::max(*m_dragFrom, m_dragTo), plot.left(), plot.right());
        QColor band = palette().color(QPalette::Highlight);
        band.setAlphaF(0.18f); // over the lines, which stay visible: drawn only while dragging
        painter.fillRect(QRectF(left, plot.top(), right - left, plot.height()), band);
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1));
        painter.drawLine(QPointF(left, plot.top()), QPointF(left, plot.bottom()));
        painter.drawLine(QPointF(right, plot.top()), QPointF(right, plot.bottom()));
    }

    // Hover rule, only inside the window.
    if (m_hoverDate && *m_hoverDate >= m_window.start && *m_hoverDate <= m_window.end) {
        const QColor rule = Theme::over(Theme::primaryText(this), 0.35, background);
        painter.setPen(QPen(rule, 1));
        const double x = geometry.xOf(*m_hoverDate);
        painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
    }
}

} // namespace nbr
