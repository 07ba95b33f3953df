#pragma once

#include "sources/MetricsSource.h"

#include <QJsonObject>

namespace nbr {

class DemoSource;

// The demo's answer to a grouped time-series list (collection "timeSeries"): for a filter that
// names a catalogue series' metric and resource type, grouped by a monitored resource's label,
// one time series per demo resource of the project that has that series, labelled with the
// resource's match value and made of the very points its card draws. Anything else (no reducer,
// no grouping, a filter of no catalogue series) finds nothing, as Google finds nothing.
namespace DemoGroupedSeries {
QList<QJsonObject> answer(const DemoSource &demo, const QString &project, const ListRequest &request);
} // namespace DemoGroupedSeries

} // namespace nbr
