#pragma once

#include "health/HealthQueries.h"
#include "templates/QueryModel.h"
#include "values/MetricUnit.h"
#include "values/Series.h"

#include <QCoroTask>

#include <memory>

namespace nbr {

// A chart of service health, described as a panel is: an id, a title, a unit and named series,
// each read by its own time-series list. A card shows it over any window (zoomed, or a day or a
// week earlier for comparison) exactly as it shows a panel.
struct HealthChart {
    // "slo.budget", "slo.burnRate", "slo.compliance", "uptime.passed", "uptime.latency"
    QString id;
    QString title;
    MetricUnit unit = MetricUnit::count;
    // The project whose source reads it.
    QString project;
    // What it shows, for a card's key: the objective's name, or "<check id>@<location>".
    QString subject;
    QList<HealthSeriesQuery> series;

    // The same as a panel, for what draws, presents and exports panels (the queries themselves
    // are not panel queries and stay here).
    PanelTemplate panel() const;

    friend bool operator==(const HealthChart &, const HealthChart &) = default;
};

namespace HealthCharts {

// An objective's charts: budget remaining (%), burn rates over 1 h and 6 h, compliance (%).
QList<HealthChart> forObjective(const QString &project, const ServiceLevelObjective &objective);
// One check from one location: checks passed (%), and the request latency (ms).
QList<HealthChart> forUptime(const QString &project, const UptimeCheck &check, const QString &location);

// The chart's series over the window, one list request per series query, one after the other;
// each series named after its query. The first failure ends the fetch. With `notes`, the pages
// read for each query are counted there, by the query's name.
QCoro::Task<QList<Series>> fetch(std::shared_ptr<MetricsSource> source, HealthChart chart, TimeWindow window,
    CancelToken cancel = {}, std::shared_ptr<FetchNotes> notes = {});

} // namespace HealthCharts
} // namespace nbr
