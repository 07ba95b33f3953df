#include "health/HealthCardCharts.h"

namespace nbr::HealthCardCharts {

namespace {

QUrl consolePage(const QString &section, const QString &project)
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(QStringLiteral("console.cloud.google.com"));
    url.setPath(QStringLiteral("/monitoring/") + section);
    // A project ID from the workspace: one encoded query value, never more of the query.
    url.setQuery(QStringLiteral("project=") + QString::fromLatin1(QUrl::toPercentEncoding(project)), QUrl::StrictMode);
    return url;
}

} // namespace

QStringList describe(const HealthSeriesQuery &query)
{
    return {QStringLiteral("Filter: ") + query.filter, QStringLiteral("Aligner: ") + query.aligner,
        QStringLiteral("Reducer: ") + query.reducer.value_or(QStringLiteral("none")),
        QStringLiteral("Group by: ") + (query.groupBy.isEmpty() ? QStringLiteral("none") : query.groupBy.join(u", ")),
        QStringLiteral("Scale: ") + QString::number(query.scale)};
}

PanelLoad::Chart chart(const HealthChart &chart, const QString &name)
{
    PanelLoad::Chart result;
    result.panel = chart.panel();
    result.project = chart.project;
    // The project, "/health/" and what the chart shows: another project's objective of the same
    // name is another chart.
    result.subject = chart.project + QStringLiteral("/health/") + chart.subject;
    result.name = name;
    // Not a coroutine itself: HealthCharts::fetch takes its arguments by value and keeps them.
    result.read = [chart](std::shared_ptr<MetricsSource> source, TimeWindow window, CancelToken cancel,
                      std::shared_ptr<FetchNotes> notes) {
        return HealthCharts::fetch(std::move(source), chart, window, std::move(cancel), std::move(notes));
    };
    for (const auto &query : chart.series)
        result.queries.insert(query.name, describe(query));
    result.console = consolePage(
        chart.id.startsWith(u"uptime.") ? QStringLiteral("uptime") : QStringLiteral("services"), chart.project);
    return result;
}

QList<PanelLoad::Chart> forObjective(const QString &project, const ObjectiveHealth &row)
{
    QList<PanelLoad::Chart> result;
    for (const auto &one : HealthCharts::forObjective(project, row.objective))
        result.append(chart(one, row.objective.displayName));
    return result;
}

QList<PanelLoad::Chart> forUptime(const QString &project, const UptimeCheck &check, const QString &location)
{
    QList<PanelLoad::Chart> result;
    for (const auto &one : HealthCharts::forUptime(project, check, location))
        result.append(chart(one, check.displayName + u'-' + location));
    return result;
}

QList<PanelLoad::Chart> forCheck(const QString &project, const UptimeCheck &check, const QStringList &locations)
{
    // The charts of the first location, their series replaced by every location's.
    QList<HealthChart> combined;
    for (const auto &location : locations) {
        const auto charts = HealthCharts::forUptime(project, check, location);
        if (combined.isEmpty()) {
            combined = charts;
            for (auto &one : combined) {
                one.subject = check.id();
                one.series.clear();
            }
        }
        for (qsizetype i = 0; i < charts.size() && i < combined.size(); ++i) {
            for (auto query : charts[i].series) {
                query.name = regionTitle(location);
                combined[i].series.append(query);
            }
        }
    }
    QList<PanelLoad::Chart> result;
    for (const auto &one : std::as_const(combined))
        result.append(chart(one, check.displayName));
    return result;
}

} // namespace nbr::HealthCardCharts
