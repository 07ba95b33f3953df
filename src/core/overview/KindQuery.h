#pragma once

#include "overview/Headline.h"
#include "sources/MetricsSource.h"
#include "values/Series.h"
#include "values/TimeWindow.h"

#include <QHash>
#include <QJsonObject>

namespace nbr::KindQuery {

// One list request covers every resource of a kind in a project: the filter names the metric and
// the monitored-resource type but no resource, and the answer is grouped by the label that names
// one. 200 services cost what 2 do.

// The headline's metric and resource type, and its further clause when it has one, joined with
// " AND " as a card's filter is; no clause names a resource.
QString filter(const MetricQuery &query);

// A time-series list of the whole kind over the window: aligned as a card over the same window
// is (TimeWindow::alignmentSeconds, the query's aligner), reduced with the query's reducer per
// value of the naming label.
ListRequest request(const Headline &headline, const TimeWindow &window, int maxPages);

// The grouped answer's series by the naming label's value, points oldest first and scaled as the
// card's are. A time series without the label belongs to no resource and is dropped; a value
// that comes twice (a server that did not group) keeps its first series.
QHash<QString, Series> split(const QList<QJsonObject> &pages, const Headline &headline);

} // namespace nbr::KindQuery
