#pragma once

#include "health/ServiceLevelObjective.h"
#include "health/UptimeCheck.h"

#include <QJsonObject>
#include <QList>

#include <optional>

namespace nbr::HealthDecoding {

// Turns the pages of Cloud Monitoring's service-monitoring and uptime lists into value types.
// Nothing here fails: an entry that cannot be used is left out, a missing optional member reads
// as its fallback.

// "services": entries without a name are left out; no display name reads as the id.
QList<Service> services(const QList<QJsonObject> &pages);
// "serviceLevelObjectives": entries without a name, without a goal strictly between 0 and 1, or
// without a readable period (a positive rollingPeriod or a known calendarPeriod) are left out.
QList<ServiceLevelObjective> objectives(const QList<QJsonObject> &pages);
// "uptimeCheckConfigs": entries without a name are left out.
QList<UptimeCheck> uptimeChecks(const QList<QJsonObject> &pages);

// The newest point's value among all series of a time-series answer (an SLO selector answers
// one series).
std::optional<double> latestValue(const QList<QJsonObject> &pages);

// A JSON duration ("2592000s", "1.5s") in whole seconds, rounded; nothing for other forms.
std::optional<qint64> durationSeconds(const QString &text);

} // namespace nbr::HealthDecoding
