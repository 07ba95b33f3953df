#pragma once

#include "alerts/AlertSpans.h"
#include "chart/ChartGeometry.h"
#include "chart/ChartMath.h"
#include "chart/ValueAxis.h"
#include "time/TimeDisplay.h"
#include "values/MetricUnit.h"
#include "values/Series.h"
#include "values/TimeWindow.h"
#include "views/chart/AlertShading.h"

#include <QLineF>
#include <QPainterPath>
#include <QWidget>

#include <functional>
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

    // `past` are a past window's series, drawn after `series`, dashed and muted in the colour of
    // the series they compare with (the same order). Handing over the same lists again (the card
    // does on every hover) costs nothing.
    void setData(QList<Series> series, MetricUnit unit, TimeWindow window, QList<Series> past = {});
    void setHoverDate(std::optional<QDateTime> date);
    // The locale and zone the time axis is written in (the system's locale, local time by default).
    void setTimeDisplay(TimeDisplay display);
    const TimeDisplay &timeDisplay() const { return m_display; }

    // What is drawn: the series, then the past ones.
    const QList<Series> &series() const { return m_series; }
    const TimeWindow &window() const { return m_window; }
    std::optional<QDateTime> hoverDate() const { return m_hoverDate; }
    // Worked out once per change of the series, not per point or per paint.
    double yMax() const { return m_yMax; }
    // The value axis as drawn: each mark's value and label.
    const QList<ValueAxis::Mark> &valueMarks() const { return m_valueMarks; }
    bool showsLegend() const { return m_series.size() >= 2; }
    bool isPast(qsizetype seriesIndex) const { return m_pastFrom >= 0 && seriesIndex >= m_pastFrom; }
    // The colour a drawn series gets: its own, or for a past one its counterpart's, muted.
    QColor drawnColor(qsizetype seriesIndex) const;
    // The range being dragged across the plot, if any.
    std::optional<std::pair<QDateTime, QDateTime>> draggedRange() const;
    // The room left of the plot for the value labels: at least the chart's own (its widest label
    // and the gap to the plot), or the room every chart of a resource keeps so that the same
    // instant is at the same x in each of them.
    double gutter() const;
    double ownGutter() const { return valueLabelWidth() + valueLabelGap; }
    void setSharedGutter(double gutter);
    // The width the keyboard's focus ring takes at each edge: labels and legend stay inside it.
    static constexpr int focusRingRoom = 3;
    // A drag shorter than this zooms nothing: it was a click.
    static constexpr double shortestDrag = 8;
    // The instants the keyboard steps through (the first series with points), and the one it
    // stands on, if the instant shown is one of them.
    const QList<DataPoint> &steppedPoints() const;
    std::optional<qsizetype> steppedIndex() const;
    // What a screen reader hears for a point: the card's read-out at its instant.
    void setReadoutAt(std::function<QString(const QDateTime &)> readoutAt) { m_readoutAt = std::move(readoutAt); }
    QString readoutAt(const QDateTime &instant) const;
    // Whether a series gets point symbols: fewer than 4 points.
    static bool drawsPoints(const Series &series) { return series.points.size() < 4; }
    static QColor colorFor(int seriesIndex);
    // The plot rectangle in widget coordinates (empty before the first layout).
    QRectF plotArea() const;
    // Where instants and values go in the plot as it is now: what painting, hover and dragging use.
    ChartGeometry geometry() const;
    // The instant the time scale maps a horizontal position to, clamped to the plot.
    QDateTime dateAt(double x) const { return geometry().dateAt(x); }
    // The time axis as drawn: each mark's instant, text and the rectangle its label takes (empty
    // for a mark whose label was left out so labels never touch each other or the value labels).
    struct TimeLabel {
        QDateTime instant;
        QString text;
        QRectF area;
    };
    QList<TimeLabel> timeLabels() const;
    // The zone the time axis speaks, named at the end of its row ("UTC", "CET").
    struct ZoneCaption {
        QString text;
        QRectF area;
    };
    ZoneCaption zoneCaption() const;

    // What assistive technologies read: the card's summary of the data, and the read-out at the
    // instant under the pointer or the keyboard's cursor. A changed read-out is announced while
    // the chart has the focus.
    QString summary() const { return m_summary; }
    void setSummary(const QString &summary) { m_summary = summary; }
    QString readout() const { return m_readout; }
    // Where each legend entry goes and the room it keeps for its name and value: its value never
    // runs into the next entry, whichever point the pointer shows.
    QList<QRectF> legendEntries() const;
    // The value shown beside each series' name in the legend (two or more series).
    void setLegendValues(const QStringList &values);
    const QStringList &legendValues() const { return m_legendValues; }
    void setReadout(const QString &readout);

    // The alerts of the chart's resource, each shaded over its span and named (see AlertShading).
    void setAlertSpans(QList<AlertSpan> spans);
    const QList<AlertSpan> &alertSpans() const { return m_alertSpans; }
    // The bands as they are drawn now.
    QList<AlertShading::Band> alertBands() const;

    // How many points the lines of the last paint were drawn through (after reduction to the
    // plot's pixel columns).
    qsizetype drawnPointCount() const;

Q_SIGNALS:
    void hoverDateChanged(std::optional<QDateTime> date);
    // The room the chart's own value labels need changed.
    void ownGutterChanged();
    // Dragged across the plot: the instants under the two ends, earlier first.
    void rangeSelected(QDateTime from, QDateTime to);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    // Left and Right move the instant from point to point, Home and End to the ends, Escape
    // leaves; the card shows and announces the value there, as it does for the pointer.
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    // Left to the card (which shows itself alone).
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QRectF legendArea() const;
    // Where each legend entry starts; entries wrap onto further lines when the width runs out.
    QList<QPointF> legendPositions() const;
    double legendValueRoom() const;
    static constexpr double valueLabelGap = 6;
    double valueLabelWidth() const;
    void updateValueMarks();
    // The plot's room: inside the focus ring's.
    QRectF content() const;
    // A legend entry's mark: a short line, dashed for a past series, as the series is drawn.
    void paintLegendMark(QPainter &painter, qsizetype seriesIndex, const QRectF &mark) const;
    // Tells assistive technologies that the keyboard stands on another point (the chart's child).
    void announceSteppedPoint();

    // The lines in widget coordinates for one geometry; rebuilt when the data, the window or the
    // plot changes, so a repaint costs what is drawn, not what was loaded.
    struct Lines {
        ChartGeometry geometry;
        QList<QPainterPath> paths; // curves through every point
        QList<QList<QLineF>> segments; // straight pieces through reduced points
        QList<QList<QPointF>> symbols;
        qsizetype pointCount = 0;
    };
    const Lines &lines(const ChartGeometry &geometry) const;

    // As handed over, to recognise them when they come again.
    QList<Series> m_given;
    QList<Series> m_givenPast;
    QList<Series> m_series;
    qsizetype m_pastFrom = -1;
    std::optional<double> m_dragFrom;
    double m_dragTo = 0;
    MetricUnit m_unit = MetricUnit::count;
    TimeWindow m_window;
    std::optional<QDateTime> m_hoverDate;
    double m_yMax = 1.08;
    ChartMath::ValueExtremes m_extremes;
    QList<ValueAxis::Mark> m_valueMarks;
    mutable std::optional<double> m_valueLabelWidth;
    double m_sharedGutter = 0;
    std::function<QString(const QDateTime &)> m_readoutAt;
    TimeDisplay m_display;
    QTimeZone m_zone = m_display.zone();
    // The time axis as laid out for one plot and window: worked out once, not on every hover's
    // repaint nor for new values over the same window.
    struct TimeAxisLayout {
        QRectF plot;
        TimeWindow window;
        QList<TimeLabel> labels;
        ZoneCaption zone;
    };
    mutable std::optional<TimeAxisLayout> m_timeAxis;
    const TimeAxisLayout &timeAxis() const;
    mutable std::optional<Lines> m_lines;
    mutable std::optional<QList<QPointF>> m_legendPositions;
    mutable int m_legendWidth = -1;
    QList<AlertSpan> m_alertSpans;
    QString m_summary;
    QString m_readout;
    QStringList m_legendValues;
};

} // namespace nbr
