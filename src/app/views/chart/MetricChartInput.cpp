#include "views/chart/MetricChart.h"

#include <QKeyEvent>
#include <QMouseEvent>

// What the chart does with the pointer and the keys: the hovered instant, the keyboard's cursor
// and the range dragged across the plot.
namespace nbr {

std::optional<std::pair<QDateTime, QDateTime>> MetricChart::draggedRange() const
{
    if (!m_dragFrom || std::abs(*m_dragFrom - m_dragTo) < 4)
        return std::nullopt;
    const ChartGeometry geometry = this->geometry();
    const QDateTime a = geometry.dateAt(*m_dragFrom);
    const QDateTime b = geometry.dateAt(m_dragTo);
    return std::pair(std::min(a, b), std::max(a, b));
}

void MetricChart::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && plotArea().contains(event->position())) {
        m_dragFrom = event->position().x();
        m_dragTo = *m_dragFrom;
        return;
    }
    QWidget::mousePressEvent(event);
}

void MetricChart::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_dragFrom) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_dragTo = event->position().x();
    const auto range = draggedRange();
    m_dragFrom.reset();
    update();
    if (range)
        Q_EMIT rangeSelected(range->first, range->second);
}

void MetricChart::keyPressEvent(QKeyEvent *event)
{
    // The instants of the first series with points: the one whose value the card shows.
    const Series *shown = nullptr;
    for (const auto &series : std::as_const(m_series)) {
        if (!series.points.isEmpty()) {
            shown = &series;
            break;
        }
    }
    const int key = event->key();
    if (key == Qt::Key_Escape && m_hoverDate) {
        setHoverDate(std::nullopt);
        return;
    }
    if (!shown || (key != Qt::Key_Left && key != Qt::Key_Right && key != Qt::Key_Home && key != Qt::Key_End)) {
        QWidget::keyPressEvent(event);
        return;
    }
    const auto &points = shown->points;
    qsizetype index = points.size() - 1;
    if (key == Qt::Key_Home) {
        index = 0;
    } else if (key != Qt::Key_End && m_hoverDate) {
        // The point at or after the current instant, then one step.
        const auto after = std::lower_bound(points.cbegin(), points.cend(), *m_hoverDate,
            [](const DataPoint &point, const QDateTime &date) { return point.date < date; });
        index = after - points.cbegin();
        if (key == Qt::Key_Left)
            index -= 1;
        else if (after != points.cend() && after->date == *m_hoverDate)
            index += 1;
        index = std::clamp<qsizetype>(index, 0, points.size() - 1);
    }
    setHoverDate(points[index].date);
}

void MetricChart::focusInEvent(QFocusEvent *event)
{
    update();
    QWidget::focusInEvent(event);
}

void MetricChart::focusOutEvent(QFocusEvent *event)
{
    update();
    QWidget::focusOutEvent(event);
}

void MetricChart::mouseMoveEvent(QMouseEvent *event)
{
    // No plot yet: no instant.
    const QDateTime date = geometry().dateAt(event->position().x());
    setHoverDate(date.isValid() ? std::optional(date) : std::nullopt);
    if (m_dragFrom && (event->buttons() & Qt::LeftButton)) {
        m_dragTo = event->position().x();
        update();
    }
}

void MetricChart::leaveEvent(QEvent *event)
{
    setHoverDate(std::nullopt);
    QWidget::leaveEvent(event);
}

} // namespace nbr
