#pragma once

#include "sources/MetricsSource.h"

#include <QDateTime>
#include <QJsonObject>

#include <optional>

namespace nbr {

class DemoSource;

// The demo shop's service health, answered in Google's shape so the same decoders read it:
//   services        checkout-api, web-frontend, image-resizer (and batch-workers, without objectives)
//   objectives      four; "Checkout requests succeed" (99.9 %, rolling 30 days) burns its budget fast
//                   since three and a half hours before launch
//   uptime checks   three, each from Iowa, Belgium and Singapore; "Checkout API health" fails from
//                   Singapore since the demo incident began
// and the time series of the SLO selectors and of the uptime metrics (grouped by check and
// location, or narrowed to one pair), over any window, every value a function of the instant and
// the demo's launch.
namespace DemoHealth {

// The pages for a list request of service health, or nothing when the request is not one.
std::optional<QList<QJsonObject>> answer(
    const DemoSource &demo, const QString &project, const ListRequest &request, const QDateTime &now);

} // namespace DemoHealth
} // namespace nbr
