#include "MetricChart.h"

#include "ChartMath.h"
#include "Theme.h"

#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimeZone>

#include <cmath>

namespace nbr {

namespace {
// Free space inside the plot before the window's start and after its end.
constexpr double leadingInset = 4;
constexpr double trailingInset = 22;
constexpr double lineWidth = 1.6;
constexpr double pointSymbolArea = 24;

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
    setMouseTracking(true);
    setMinimumHeight(120);
    setAttribute(Qt::WA_Hover);
}

QColor MetricChart::colorFor(int seriesIndex)
{
    return seriesPalette()[seriesIndex % seriesPalette().size()];
}

void MetricChart::setData(QList<Series> series, MetricUnit unit, TimeWindow window)
{
    m_series = std::move(series);
    m_unit = unit;
    m_window = std::move(window);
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

double MetricChart::yMax() const
{
    return ChartMath::yMax(m_series);
}

QString MetricChart::axisLabelFormat() const
{
    return ChartMath::xFormat(m_window, QLocale());
}

QRectF MetricChart::legendArea() const
{
    if (!showsLegend())
        return {};
    const QFontMetricsF metrics(Theme::caption(this));
    return QRectF(0, 0, width(), metrics.height() + 4);
}

QRectF MetricChart::plotArea() const
{
    if (width() <= 0 || height() <= 0)
        return {};
    const QFontMetricsF metrics(Theme::caption(this));
    double labelWidth = 0;
    for (double mark : ChartMath::valueMarks(yMax()))
        labelWidth = std::max(labelWidth, metrics.horizontalAdvance(format(m_unit, mark)));
    const double top = legendArea().height() + metrics.height() / 2;
    const double bottom = height() - metrics.height() - 4;
    const double left = labelWidth + 6;
    return QRectF(QPointF(left, top), QPointF(width() - 1, bottom));
}

double MetricChart::xOf(const QDateTime &date, const QRectF &plot) const
{
    const double span = plot.width() - leadingInset - trailingInset;
    const double duration = m_window.duration();
    if (!(duration > 0))
        return plot.left() + leadingInset;
    const double seconds = double(m_window.start.msecsTo(date)) / 1000.0;
    return plot.left() + leadingInset + seconds / duration * span;
}

double MetricChart::yOf(double value, const QRectF &plot) const
{
    return plot.bottom() - value / yMax() * plot.height();
}

QDateTime MetricChart::dateAt(double x) const
{
    const QRectF plot = plotArea();
    const double span = plot.width() - leadingInset - trailingInset;
    if (plot.isEmpty() || span <= 0)
        return {};
    const double distance = std::clamp(x - plot.left(), 0.0, plot.width());
    const double seconds = (distance - leadingInset) / span * m_window.duration();
    return m_window.start.addMSecs(qint64(std::llround(seconds * 1000)));
}

void MetricChart::mouseMoveEvent(QMouseEvent *event)
{
    if (plotArea().isEmpty()) {
        setHoverDate(std::nullopt);
        return;
    }
    const QDateTime date = dateAt(event->position().x());
    setHoverDate(date.isValid() ? std::optional(date) : std::nullopt);
}

void MetricChart::leaveEvent(QEvent *event)
{
    setHoverDate(std::nullopt);
    QWidget::leaveEvent(event);
}

void MetricChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF plot = plotArea();
    if (plot.isEmpty())
        return;
    const QFont captionFont = Theme::caption(this);
    const QFontMetricsF metrics(captionFont);
    painter.setFont(captionFont);
    QColor grid = Theme::neutralGrey();

    // Value axis: grid lines and labels on the left.
    grid.setAlphaF(0.20f);
    for (double mark : ChartMath::valueMarks(yMax())) {
        const double y = yOf(mark, plot);
        painter.setPen(QPen(grid, 1));
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        if (std::isnan(mark))
            continue;
        painter.setPen(Theme::secondaryText(this));
        const QRectF label(0, y - metrics.height() / 2, plot.left() - 6, metrics.height());
        painter.drawText(label, Qt::AlignRight | Qt::AlignVCenter, format(m_unit, mark));
    }

    // Time axis: grid lines and labels below.
    grid.setAlphaF(0.12f);
    const QLocale locale;
    const QString timeFormat = axisLabelFormat();
    for (const auto &mark : ChartMath::timeMarks(m_window, QTimeZone::systemTimeZone())) {
        const double x = xOf(mark, plot);
        painter.setPen(QPen(grid, 1));
        painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
        painter.setPen(Theme::secondaryText(this));
        const QString text = locale.toString(mark.toLocalTime(), timeFormat);
        const double textWidth = metrics.horizontalAdvance(text);
        painter.drawText(
            QRectF(x - textWidth / 2, plot.bottom() + 2, textWidth, metrics.height()), Qt::AlignCenter, text);
    }

    // Lines: a monotone curve through every point, so the drawing never invents peaks.
    painter.save();
    painter.setClipRect(plot.adjusted(0, -lineWidth, 0, lineWidth));
    for (qsizetype s = 0; s < m_series.size(); ++s) {
        const QColor color = colorFor(int(std::min<qsizetype>(s, 5)));
        QList<QPointF> points;
        for (const auto &point : m_series[s].points) {
            if (std::isfinite(point.value))
                points.append(QPointF(xOf(point.date, plot), yOf(point.value, plot)));
        }
        if (points.size() >= 2) {
            QPainterPath path(points.first());
            const auto controls = ChartMath::monotoneControls(points);
            for (qsizetype i = 0; i < controls.size(); ++i)
                path.cubicTo(controls[i].first, controls[i].second, points[i + 1]);
            painter.setPen(QPen(color, lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(path);
        }
        if (drawsPoints(m_series[s])) {
            const double radius = std::sqrt(pointSymbolArea / M_PI);
            painter.setPen(Qt::NoPen);
            painter.setBrush(color);
            for (const auto &point : points)
                painter.drawEllipse(point, radius, radius);
        }
    }
    painter.restore();

    // Legend above the plot.
    if (showsLegend()) {
        double x = 0;
        for (qsizetype s = 0; s < m_series.size(); ++s) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(colorFor(int(std::min<qsizetype>(s, 5))));
            painter.drawEllipse(QPointF(x + 4, metrics.height() / 2), 4, 4);
            painter.setPen(Theme::secondaryText(this));
            const QString name = m_series[s].name;
            painter.drawText(QPointF(x + 11, metrics.ascent()), name);
            x += 11 + metrics.horizontalAdvance(name) + 12;
        }
    }

    // Hover rule, only inside the window.
    if (m_hoverDate && *m_hoverDate >= m_window.start && *m_hoverDate <= m_window.end) {
        QColor rule = Theme::primaryText(this);
        rule.setAlphaF(0.35f);
        painter.setPen(QPen(rule, 1));
        const double x = xOf(*m_hoverDate, plot);
        painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
    }
}

} // namespace nbr
