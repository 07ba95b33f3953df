#pragma once

#include "sources/MetricsSource.h"
#include "templates/QueryModel.h"
#include "values/TimeWindow.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

namespace nbr {

// The first page's URL of every request the app sends to Cloud Monitoring, one pure function per
// kind of request. Each names its query items in the order Google documents them and hands them
// to one builder in the source file, which encodes the project into the path and the items into
// the query; so a new kind of request is one more function here that lists its items.
namespace MonitoringRequests {

// The time series of one panel query, narrowed to one resource and aligned to `alignmentSeconds`.
QUrl panelSeries(const QUrl &endpoint, const QString &project, const MetricQuery &query, const QString &matchValue,
    const TimeWindow &window, int alignmentSeconds);

// Which time series match `filter` in the window: headers only, no points and no aggregation.
QUrl probe(const QUrl &endpoint, const QString &project, const QString &filter, const TimeWindow &window);

// Any other list below a project: alerts, policies, services, grouped series and the like.
QUrl list(const QUrl &endpoint, const QString &project, const ListRequest &request);

// The monitoring filter of a panel query narrowed to one resource.
QString filter(const MetricQuery &query, const QString &matchValue);

// `url` asking for the page after `token`; `url` itself when there is no token.
QUrl pageURL(const QUrl &url, const std::optional<QString> &token);

// Percent-encodes every UTF-8 byte outside A–Z a–z 0–9 - . _ ~
QByteArray encodeUnreserved(const QString &text);

} // namespace MonitoringRequests

} // namespace nbr
