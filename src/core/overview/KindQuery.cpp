#include "overview/KindQuery.h"

#include "net/Rfc3339.h"
#include "sources/TimeSeriesDecoding.h"

#include <QJsonArray>

namespace nbr::KindQuery {

namespace {
QString quoted(const QString &text)
{
    return u'"' + text + u'"';
}
} // namespace

QString filter(const MetricQuery &query)
{
    QStringList clauses{QStringLiteral("metric.type = ") + quoted(query.metricType),
        QStringLiteral("resource.type = ") + quoted(query.resourceType)};
    if (query.extraFilter)
        clauses.append(*query.extraFilter);
    return clauses.join(QStringLiteral(" AND "));
}

ListRequest request(const Headline &headline, const TimeWindow &window, int maxPages)
{
    const MetricQuery &query = headline.series.query;
    // In the order a card's request sends them, so both read alike in a log or a proxy.
    QList<std::pair<QString, QString>> items{
        {QStringLiteral("filter"), filter(query)},
        {QStringLiteral("interval.startTime"), Rfc3339::formatSeconds(window.start)},
        {QStringLiteral("interval.endTime"), Rfc3339::formatSeconds(window.end)},
        {QStringLiteral("view"), QStringLiteral("FULL")},
        {QStringLiteral("aggregation.alignmentPeriod"), QString::number(window.alignmentSeconds()) + u's'},
        {QStringLiteral("aggregation.perSeriesAligner"), rawValue(query.aligner)},
    };
    // Every headline's query has a reducer; without one nothing would be grouped.
    if (query.reducer) {
        items.append({QStringLiteral("aggregation.crossSeriesReducer"), rawValue(*query.reducer)});
        items.append({QStringLiteral("aggregation.groupByFields"), headline.groupByField()});
    }
    return {QStringLiteral("timeSeries"), items, maxPages};
}

QHash<QString, Series> split(const QList<QJsonObject> &pages, const Headline &headline)
{
    const QString field = headline.groupByField();
    const double scale = headline.series.query.scale;
    QHash<QString, Series> byLabel;
    for (const auto &page : pages) {
        for (const auto &entry : page.value(QStringLiteral("timeSeries")).toArray()) {
            const auto timeSeries = entry.toObject();
            const auto label = TimeSeriesDecoding::labelValue(field, timeSeries);
            if (!label || byLabel.contains(*label))
                continue;
            byLabel.insert(*label, Series{headline.title(), TimeSeriesDecoding::points(timeSeries, scale)});
        }
    }
    return byLabel;
}

} // namespace nbr::KindQuery
