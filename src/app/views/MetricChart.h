#pragma once

#include "MetricUnit.h"
#include "Series.h"
#include "TimeWindow.h"

#include <QWidget>

#include <optional>

namespace nbr {

// One panel's series as a line chart over the window: value axis from zero, a legend for two or
// more series, and a hover read-out that reports the instant under the pointer (hoverDateChanged)
// and draws a thin rule there. Holds no data beyond its inputs; loads nothing.
class MetricChart : public QWidget
{
    Q_OBJECT
public:
    explicit MetricChart(QWidget *parent = nullptr);

    void setData(QList<Series> series, MetricUnit unit, TimeWindow window);
    void setHoverDate(std::optional<QDateTime> date);

    const QList<Series> &series() const { return m_series; }
    std::optional<QDateTime> hoverDate() const { return m_hoverDate; }
    double yMax() const;
    bool showsLegend() const { return m_series.size() >= 2; }
    // Whether a series gets point symbols: fewer than 4 points.
    static bool drawsPoints(const Series &series) { return series.points.size() < 4; }
    static QColor colorFor(int seriesIndex);
    // The plot rectangle in widget coordinates (empty before the first layout).
    QRectF plotArea() const;
    // The instant the time scale maps a horizontal position to, clamped to the plot.
    QDateTime dateAt(double x) const;
    QString axisLabelFormat() const;

Q_SIGNALS:
    void hoverDateChanged(std::optional<QDateTime> date);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    double xOf(const QDateTime &date, const QRectF &plot) const;
    double yOf(double value, const QRectF &plot) const;
    QRectF legendArea() const;

    QList<Series> m_series;
    MetricUnit m_unit = MetricUnit::count;
    TimeWindow m_window;
    std::optional<QDateTime> m_hoverDate;
};

} // namespace nbr
