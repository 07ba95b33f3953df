#pragma once

#include "chart/ChartGeometry.h"

#include <QLocale>
#include <QTimeZone>

#include <functional>

// The time axis of a chart: round instants of the zone's wall clock and their labels, all in one
// format, about five of them whatever the width.
namespace nbr::TimeAxis {

// The one format an axis writes all its labels in, chosen by the range: times of day up to a day;
// weekday and time up to two days (a time alone would repeat); weekday and day up to two weeks
// within one month; month and day up to a year, and for any range over days that crosses into
// another month (whose day numbers start again at 1); month and year beyond a year.
enum class Style { timeOfDay, weekdayTime, weekdayDay, monthDay, monthYear };
Style style(const TimeWindow &window, const QTimeZone &zone);
// The Qt date-time format of a style in the locale (its 12- or 24-hour clock, its order of day and
// month).
QString format(Style style, const QLocale &locale);

struct Label {
    QDateTime instant;
    QString text;
    // The text's horizontal centre and width. A label that is not shown (it would leave the room
    // it has or touch its neighbour) keeps its mark and grid line.
    double x = 0;
    double width = 0;
    bool shown = false;
};

// Least room between two labels.
inline constexpr double gap = 12;

// Marks at round instants of the zone's wall clock (minutes, hours, midnights, first days of a
// week, month or year) across the window of `geometry`, with their labels: the step whose labels
// fit between `left` and `right`, each `gap` clear of the next, and come closest to `wanted` (the
// more labels on a tie). Where no step fits, the coarsest one, leaving out labels that would
// touch. `measure` gives a text's width.
QList<Label> labels(const ChartGeometry &geometry, const QLocale &locale, const QTimeZone &zone,
    const std::function<double(const QString &)> &measure, double left, double right, int wanted = 5);

} // namespace nbr::TimeAxis
