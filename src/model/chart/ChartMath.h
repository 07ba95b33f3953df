#pragma once

#include "values/Series.h"
#include "values/TimeWindow.h"

#include <QList>
#include <QPointF>
#include <QString>

#include <functional>
#include <optional>

namespace nbr::ChartMath {

// Top of the value axis: the largest finite value plus 8 %, 1 when nothing positive, at most 1e300.
double yMax(const QList<Series> &series);
// The values whose texts run longest in a unit: the largest, the smallest above zero (small
// values carry the most decimals: "0.0043") and the lowest below zero; finite values only.
struct ValueExtremes {
    std::optional<double> highest;
    std::optional<double> smallestPositive;
    std::optional<double> lowest;
};
ValueExtremes extremes(const QList<Series> &series);
// Whether the time axis counts days (a window longer than two days) rather than hours.
bool showsDays(const TimeWindow &window);
// Time-axis label format: weekday and day beyond two days, else hour and minute (locale's clock).
QString xFormat(const TimeWindow &window, const QLocale &locale);
// About `count` round values from 0 to top (1, 2, 2.5 or 5 times a power of ten apart); whole
// steps only when `whole`.
QList<double> valueMarks(double top, int count = 3, bool whole = false);
// Round marks from 0 to top whose texts by `label` are all different and each exactly its mark's
// (a coarser step where the unit's formatting would print two alike or round a mark); whole steps
// only when `whole`. About `count`.
QList<double> labelledValueMarks(
    double top, const std::function<QString(double)> &label, bool whole = false, int count = 3);
// About `count` round instants within the window (whole minutes, hours or days).
QList<QDateTime> timeMarks(const TimeWindow &window, const QTimeZone &zone, int count = 5);
// Every `step` seconds, on whole steps of local time.
QList<QDateTime> timeMarksEvery(const TimeWindow &window, const QTimeZone &zone, qint64 step);
// Of points in x order, the first, lowest, highest and last of each pixel column (columns are
// one unit wide from originX), in their original order: a line through them covers the same
// pixels as the line through all points, so spikes survive however many points a column holds.
QList<QPointF> reduceToColumns(const QList<QPointF> &points, double originX);
// Cubic segments through every point that never overshoot between two points (Fritsch–Carlson):
// for each segment i, the two control points between points[i] and points[i + 1].
QList<std::pair<QPointF, QPointF>> monotoneControls(const QList<QPointF> &points);
// An alignment step in words: "1 min", "5 min", "6 h", "1 day" (seconds when nothing rounder fits).
QString stepText(int seconds);

} // namespace nbr::ChartMath
