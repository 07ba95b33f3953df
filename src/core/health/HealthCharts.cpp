#include "health/HealthCharts.h"

#include "sources/TimeSeriesDecoding.h"

namespace nbr {

namespace {

HealthSeriesQuery inPercent(HealthSeriesQuery query)
{
    query.scale = 100;
    return query;
}

} // namespace

PanelTemplate HealthChart::panel() const
{
    PanelTemplate template_{id, title, unit, {}, std::nullopt};
    for (const auto &query : series) {
        MetricQuery asPanel;
        asPanel.scale = query.scale;
        template_.series.append(SeriesQuery{query.name, asPanel, DemoProfile{}});
    }
    return template_;
}

namespace HealthCharts {

QList<HealthChart> forObjective(const QString &project, const ServiceLevelObjective &objective)
{
    using namespace HealthQueries;
    return {
        {QStringLiteral("slo.budget"), QStringLiteral("Error budget remaining"), MetricUnit::percent, project,
            objective.name, {inPercent(budgetFraction(objective))}},
        {QStringLiteral("slo.burnRate"), QStringLiteral("Burn rate"), MetricUnit::count, project, objective.name,
            {burnRate(objective, QStringLiteral("1h")), burnRate(objective, QStringLiteral("6h"))}},
        {QStringLiteral("slo.compliance"), QStringLiteral("Compliance"), MetricUnit::percent, project, objective.name,
            {inPercent(compliance(objective))}},
    };
}

QList<HealthChart> forUptime(const QString &project, const UptimeCheck &check, const QString &location)
{
    using namespace HealthQueries;
    const std::pair<QString, QString> pair{check.id(), location};
    const QString subject = check.id() + u'@' + location;
    return {
        {QStringLiteral("uptime.passed"), QStringLiteral("Checks passed"), MetricUnit::percent, project, subject,
            {inPercent(uptimePassed(pair))}},
        {QStringLiteral("uptime.latency"), QStringLiteral("Latency"), MetricUnit::milliseconds, project, subject,
            {uptimeLatency(pair)}},
    };
}

QCoro::Task<QList<Series>> fetch(std::shared_ptr<MetricsSource> source, HealthChart chart, TimeWindow window,
    CancelToken cancel, std::shared_ptr<FetchNotes> notes)
{
    QList<Series> result;
    for (const auto &query : chart.series) {
        const auto pages = co_await source->list(chart.project, HealthQueries::timeSeries(query, window), cancel);
        if (notes)
            notes->pages[query.name] += int(pages.size());
        MetricQuery scaling;
        scaling.scale = query.scale;
        result += TimeSeriesDecoding::parse(pages, query.name, scaling);
    }
    co_return result;
}

} // namespace HealthCharts
} // namespace nbr
