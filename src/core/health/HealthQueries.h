#pragma once

#include "health/ServiceLevelObjective.h"
#include "health/UptimeCheck.h"
#include "sources/MetricsSource.h"
#include "values/TimeWindow.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace nbr {

// One time-series list of service health: an SLO selector or an uptime metric, how its points
// are aligned and combined, and the factor its values are shown with.
struct HealthSeriesQuery {
    // The series' name in a legend.
    QString name;
    // The whole filter: `select_slo_burn_rate("projects/p/services/s/serviceLevelObjectives/o", "1h")`
    // or `metric.type = "…" AND …`.
    QString filter;
    QString aligner;
    std::optional<QString> reducer;
    // Sent as repeated aggregation.groupByFields, only with a reducer.
    QStringList groupBy;
    // Every value read is multiplied by it (100 shows a fraction in percent).
    double scale = 1;

    friend bool operator==(const HealthSeriesQuery &, const HealthSeriesQuery &) = default;
};

namespace HealthQueries {

inline constexpr const char *checkPassedMetric = "monitoring.googleapis.com/uptime_check/check_passed";
inline constexpr const char *requestLatencyMetric = "monitoring.googleapis.com/uptime_check/request_latency";

// The list requests of the configuration, below the project.
ListRequest services();
ListRequest objectives(const Service &service);
ListRequest uptimeChecks();

// The timeSeries list of one query over a window: the filter, the interval, the full view and an
// alignment period of the window's alignmentSeconds.
ListRequest timeSeries(const HealthSeriesQuery &query, const TimeWindow &window);

// An SLO's selectors (the name is quoted and escaped as filter text is). Each answers one series
// whose newest point is the objective's number now; ALIGN_NEXT_OLDER keeps the newest value of
// each step, so the newest step is the number at the window's end.
HealthSeriesQuery compliance(const ServiceLevelObjective &objective);
HealthSeriesQuery budgetFraction(const ServiceLevelObjective &objective);
// `lookback` as Google writes durations in selectors: "1h", "6h", "3600s".
HealthSeriesQuery burnRate(const ServiceLevelObjective &objective, const QString &lookback);

// The uptime metrics: the fraction of checks passed (ALIGN_FRACTION_TRUE), and the mean request
// latency in ms. Without a check they are grouped by check_id and checker_location (one series
// per check and location); with a check and location they are narrowed to that pair and
// combined into one series.
HealthSeriesQuery uptimePassed(const std::optional<std::pair<QString, QString>> &checkAndLocation = std::nullopt);
HealthSeriesQuery uptimeLatency(const std::optional<std::pair<QString, QString>> &checkAndLocation = std::nullopt);

// Text inside double quotes of a filter: backslashes doubled, quotes escaped.
QString quoted(const QString &text);

} // namespace HealthQueries
} // namespace nbr
