#include "health/HealthQueries.h"

#include "net/Rfc3339.h"

namespace nbr::HealthQueries {

namespace {

const QString groupByCheck = QStringLiteral("metric.labels.check_id");
const QString groupByLocation = QStringLiteral("metric.labels.checker_location");

HealthSeriesQuery selector(const QString &name, const QString &function, const ServiceLevelObjective &objective,
    const std::optional<QString> &lookback = std::nullopt)
{
    QString filter = function + u'(' + quoted(objective.name);
    if (lookback)
        filter += QStringLiteral(", ") + quoted(*lookback);
    filter += u')';
    return {name, filter, QStringLiteral("ALIGN_NEXT_OLDER"), std::nullopt, {}, 1};
}

HealthSeriesQuery uptime(const QString &name, const char *metric, const QString &aligner,
    const std::optional<std::pair<QString, QString>> &checkAndLocation)
{
    QString filter = QStringLiteral("metric.type = ") + quoted(QString::fromLatin1(metric));
    QStringList groupBy{groupByCheck, groupByLocation};
    if (checkAndLocation) {
        filter += QStringLiteral(" AND ") + groupByCheck + QStringLiteral(" = ") + quoted(checkAndLocation->first);
        filter += QStringLiteral(" AND ") + groupByLocation + QStringLiteral(" = ") + quoted(checkAndLocation->second);
        groupBy.clear();
    }
    return {name, filter, aligner, QStringLiteral("REDUCE_MEAN"), groupBy, 1};
}

} // namespace

QString quoted(const QString &text)
{
    QString escaped = text;
    escaped.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
    return u'"' + escaped + u'"';
}

ListRequest services()
{
    return {QStringLiteral("services"), {}};
}

ListRequest objectives(const Service &service)
{
    return {QStringLiteral("services/") + service.id() + QStringLiteral("/serviceLevelObjectives"), {}};
}

ListRequest uptimeChecks()
{
    return {QStringLiteral("uptimeCheckConfigs"), {}};
}

ListRequest timeSeries(const HealthSeriesQuery &query, const TimeWindow &window)
{
    ListRequest request{QStringLiteral("timeSeries"),
        {
            {QStringLiteral("filter"), query.filter},
            {QStringLiteral("interval.startTime"), Rfc3339::formatSeconds(window.start)},
            {QStringLiteral("interval.endTime"), Rfc3339::formatSeconds(window.end)},
            {QStringLiteral("view"), QStringLiteral("FULL")},
            {QStringLiteral("aggregation.alignmentPeriod"), QString::number(window.alignmentSeconds()) + u's'},
            {QStringLiteral("aggregation.perSeriesAligner"), query.aligner},
        }};
    if (query.reducer) {
        request.query.append({QStringLiteral("aggregation.crossSeriesReducer"), *query.reducer});
        for (const auto &field : query.groupBy)
            request.query.append({QStringLiteral("aggregation.groupByFields"), field});
    }
    return request;
}

HealthSeriesQuery compliance(const ServiceLevelObjective &objective)
{
    return selector(QStringLiteral("Compliance"), QStringLiteral("select_slo_compliance"), objective);
}

HealthSeriesQuery budgetFraction(const ServiceLevelObjective &objective)
{
    return selector(QStringLiteral("Budget remaining"), QStringLiteral("select_slo_budget_fraction"), objective);
}

HealthSeriesQuery burnRate(const ServiceLevelObjective &objective, const QString &lookback)
{
    return selector(
        QStringLiteral("Burn rate over ") + lookback, QStringLiteral("select_slo_burn_rate"), objective, lookback);
}

HealthSeriesQuery uptimePassed(const std::optional<std::pair<QString, QString>> &checkAndLocation)
{
    return uptime(
        QStringLiteral("Checks passed"), checkPassedMetric, QStringLiteral("ALIGN_FRACTION_TRUE"), checkAndLocation);
}

HealthSeriesQuery uptimeLatency(const std::optional<std::pair<QString, QString>> &checkAndLocation)
{
    return uptime(QStringLiteral("Latency"), requestLatencyMetric, QStringLiteral("ALIGN_MEAN"), checkAndLocation);
}

} // namespace nbr::HealthQueries
