#include "chart/ChartGeometry.h"

#include <algorithm>
#include <cmath>

namespace nbr {

namespace {
double span(const QRectF &plot)
{
    return plot.width() - ChartGeometry::leadingInset - ChartGeometry::trailingInset;
}
} // namespace

ChartGeometry::ChartGeometry(QRectF plot, TimeWindow window, double top)
    : m_plot(plot)
    , m_window(std::move(window))
    , m_top(top)
    , m_startMSecs(m_window.start.toMSecsSinceEpoch())
    , m_x0(plot.left() + leadingInset)
{
    const double duration = m_window.duration();
    m_xScale = duration > 0 ? span(plot) / (duration * 1000) : 0;
}

bool ChartGeometry::isEmpty() const
{
    return m_plot.isEmpty() || span(m_plot) <= 0;
}

double ChartGeometry::yOf(double value) const
{
    // Against a subnormal top a huge value divides to infinity.
    constexpr double limit = 1e6;
    const double share = std::clamp(value / m_top, -limit, limit);
    return m_plot.bottom() - share * m_plot.height();
}

QDateTime ChartGeometry::dateAt(double x) const
{
    if (isEmpty())
        return {};
    const double distance = std::clamp(x - m_plot.left(), 0.0, m_plot.width());
    const double seconds = (distance - leadingInset) / span(m_plot) * m_window.duration();
    return m_window.start.addMSecs(qint64(std::llround(seconds * 1000)));
}

} // namespace nbr
