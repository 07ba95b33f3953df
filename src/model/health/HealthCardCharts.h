#pragma once

#include "health/HealthCharts.h"
#include "health/ProjectHealth.h"
#include "loading/PanelLoad.h"

namespace nbr::HealthCardCharts {

// The charts a row of the service-health page opens, as cards load them: read through
// HealthCharts::fetch from the project's source, their queries in words for "Show query", and the
// console's page of objectives or of uptime checks.

// One health chart as a card's chart; `name` is what its files are named after.
PanelLoad::Chart chart(const HealthChart &chart, const QString &name);

// An objective's budget remaining, burn rates and compliance.
QList<PanelLoad::Chart> forObjective(const QString &project, const ObjectiveHealth &row);
// One check from one location: checks passed and latency.
QList<PanelLoad::Chart> forUptime(const QString &project, const UptimeCheck &check, const QString &location);
// One check from each of `locations`: checks passed and latency, a line per location named after
// its region ("Iowa"), so the regions can be compared on one chart.
QList<PanelLoad::Chart> forCheck(const QString &project, const UptimeCheck &check, const QStringList &locations);

// A query in words, one line each: filter, aligner, reducer, group-by.
QStringList describe(const HealthSeriesQuery &query);

} // namespace nbr::HealthCardCharts
