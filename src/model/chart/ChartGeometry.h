#pragma once

#include "values/TimeWindow.h"

#include <QRectF>

namespace nbr {

// Where a chart puts an instant and a value: the window runs along the plot's width, with a little
// free space before its start and more after its end, and values from 0 at the plot's bottom to
// `top` at its top. Drawing, hovering and zooming all ask this one mapping, so the pointer's
// instant is always the one under the drawn point.
class ChartGeometry
{
public:
    // Free space inside the plot before the window's start and after its end.
    static constexpr double leadingInset = 4;
    static constexpr double trailingInset = 22;

    ChartGeometry() = default;
    ChartGeometry(QRectF plot, TimeWindow window, double top);

    const QRectF &plot() const { return m_plot; }
    const TimeWindow &window() const { return m_window; }
    double top() const { return m_top; }
    // No plot yet, or too narrow to hold the window between its insets: nothing maps to an instant.
    bool isEmpty() const;

    double xOf(const QDateTime &date) const { return xOfMSecs(date.toMSecsSinceEpoch()); }
    // The same, from milliseconds since 1970: what the line builder calls for every point.
    double xOfMSecs(qint64 msecsSinceEpoch) const { return m_x0 + double(msecsSinceEpoch - m_startMSecs) * m_xScale; }
    // Kept finite for any value: far off-scale values are held a million plot heights away, so
    // the painter never sees an infinity.
    double yOf(double value) const;
    // The instant under a horizontal position, clamped to the plot first; so left of the plot it
    // is a little before the window's start. Invalid when the geometry is empty.
    QDateTime dateAt(double x) const;

    friend bool operator==(const ChartGeometry &a, const ChartGeometry &b)
    {
        return a.m_plot == b.m_plot && a.m_window == b.m_window && a.m_top == b.m_top;
    }

private:
    QRectF m_plot;
    TimeWindow m_window;
    double m_top = 1;
    qint64 m_startMSecs = 0;
    double m_x0 = 0;
    // Pixels per millisecond; 0 for an empty or reversed window (everything at the start).
    double m_xScale = 0;
};

} // namespace nbr
