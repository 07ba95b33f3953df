#pragma once

#include "sources/MetricsSource.h"

#include <QDateTime>
#include <QJsonObject>

namespace nbr {

class DemoSource;

// The demo shop's alerts and alert policies, as Cloud Monitoring would list them: checkout-api's
// latency alert, open from a few minutes into the demo's incident until it calms down, and
// orders-db's connections alert of the last nightly blip before the incident, closed. Anchored to the incident and the
// calendar, so every read of one run lists the same alerts under the same names.
namespace DemoAlerts {

// The alerts the request's filter selects (state="OPEN", state="CLOSED" or none), opened by
// `now`, newest first or by close time as asked. A filter the app never sends is refused as
// Google refuses a malformed one (MonitoringError, 400).
QList<QJsonObject> alerts(
    const DemoSource &demo, const QString &project, const ListRequest &request, const QDateTime &now);
QList<QJsonObject> policies(const QString &project);

} // namespace DemoAlerts
} // namespace nbr
