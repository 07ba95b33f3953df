#pragma once

#include "templates/QueryModel.h"
#include "values/Series.h"
#include "values/TimeWindow.h"

#include <QJsonObject>
#include <QList>

namespace nbr::TimeSeriesDecoding {

// Turns Cloud Monitoring time-series list pages into series. Nothing here fails: what cannot be
// read is left out (the point, or the series' points, or the page's series).

// One series per time series of the pages: named by the query's groupBy label when it has one
// (sorted by name then), else by `name`; points oldest first, values times the query's scale.
QList<Series> parse(const QList<QJsonObject> &pages, const QString &name, const MetricQuery &query);

// The readable points of one time series of a page, oldest first, values times the scale.
QList<DataPoint> points(const QJsonObject &timeSeries, double scale);

// The label at "section.labels.label" (the middle piece is not consulted) of a time series.
std::optional<QString> labelValue(QStringView path, const QJsonObject &timeSeries);

// The number in a point's value object: double, int64 (text or number, within the signed 64-bit
// range), bool, or a distribution's mean when it counted anything.
std::optional<double> numericValue(const QJsonObject &value);

// Zero points on the window's whole steps, up to three minutes before the earlier of now and the
// window's end.
Series zeros(const QString &name, const TimeWindow &window, const QDateTime &now);

// The series plus a zero point at every zero instant that none of its own points lies within
// strictly less than half a step of.
Series fillingGaps(const Series &series, const Series &zeros, double step);

} // namespace nbr::TimeSeriesDecoding
