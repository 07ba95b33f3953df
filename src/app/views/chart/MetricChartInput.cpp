#include "views/chart/MetricChart.h"

#include "views/accessibility/Announcements.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>

// What the chart does with the pointer and the keys: the hovered instant, the keyboard's cursor
// and the range dragged across the plot.
namespace nbr {

std::optional<std::pair<QDateTime, QDateTime>> MetricChart::draggedRange() const
{
    if (!m_dragFrom || std::abs(*m_dragFrom - m_dragTo) < shortestDrag)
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

void MetricChart::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The press before it may have started a drag: a double-click zooms nothing.
    m_dragFrom.reset();
    event->ignore();
}

const QList<DataPoint> &MetricChart::steppedPoints() const
{
    // The first series with points: the one whose value the card shows.
    for (const auto &series : std::as_const(m_series)) {
        if (!series.points.isEmpty())
            return series.points;
    }
    static const QList<DataPoint> none;
    return none;
}

std::optional<qsizetype> MetricChart::steppedIndex() const
{
    if (!m_hoverDate)
        return std::nullopt;
    const auto &points = steppedPoints();
    const auto at = std::lower_bound(points.cbegin(), points.cend(), *m_hoverDate,
        [](const DataPoint &point, const QDateTime &date) { return point.date < date; });
    if (at == points.cend() || at->date != *m_hoverDate)
        return std::nullopt;
    return at - points.cbegin();
}

QString MetricChart::readoutAt(const QDateTime &instant) const
{
    if (m_hoverDate == instant)
        return m_readout;
    return m_readoutAt ? m_readoutAt(instant) : QString();
}

bool MetricChart::event(QEvent *event)
{
    // Escape leaves the keyboard's instant before any shortcut of the window's (leaving a range)
    // takes it.
    if (event->type() == QEvent::ShortcutOverride && m_hoverDate) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void MetricChart::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (key == Qt::Key_Escape && m_hoverDate) {
        const bool onPoint = steppedIndex().has_value();
        setHoverDate(std::nullopt);
        // Off the points, the chart itself has the focus again: a screen reader that followed
        // the keyboard onto a point would otherwise keep speaking from one no longer focused.
        if (onPoint && hasFocus()) {
            QAccessibleEvent focus(this, QAccessible::Focus);
            Announcements::announce(&focus);
        }
        return;
    }
    const auto &points = steppedPoints();
    if (points.isEmpty() || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier
        || (key != Qt::Key_Left && key != Qt::Key_Right && key != Qt::Key_Home && key != Qt::Key_End)) {
        QWidget::keyPressEvent(event);
        return;
    }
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
    // The card has shown and told the value there by now: the point itself is announced as the
    // one the keyboard is on, which screen readers speak (its name is that read-out).
    announceSteppedPoint();
}

void MetricChart::announceSteppedPoint()
{
    const auto index = steppedIndex();
    auto *chart = QAccessible::queryAccessibleInterface(this);
    if (!index || !chart || *index >= chart->childCount())
        return;
    if (auto *point = chart->child(int(*index))) {
        QAccessibleEvent focus(point, QAccessible::Focus);
        Announcements::announce(&focus);
    }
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
