#include "sources/DemoGroupedSeries.h"

#include "net/Rfc3339.h"
#include "overview/KindQuery.h"
#include "sources/DemoSource.h"
#include "templates/Templates.h"

#include <QJsonArray>

namespace nbr::DemoGroupedSeries {

namespace {

struct Asked {
    QString filter;
    TimeWindow window;
    QString aligner;
    QString reducer;
    QString label; // the resource label grouped by
};

std::optional<Asked> read(const ListRequest &request)
{
    Asked asked;
    QStringList groupBy;
    std::optional<QDateTime> start;
    std::optional<QDateTime> end;
    for (const auto &[name, value] : request.query) {
        if (name == u"filter")
            asked.filter = value;
        else if (name == u"interval.startTime")
            start = Rfc3339::parse(value);
        else if (name == u"interval.endTime")
            end = Rfc3339::parse(value);
        else if (name == u"aggregation.perSeriesAligner")
            asked.aligner = value;
        else if (name == u"aggregation.crossSeriesReducer")
            asked.reducer = value;
        else if (name == u"aggregation.groupByFields")
            groupBy.append(value);
    }
    if (!start || !end || asked.reducer.isEmpty() || groupBy.size() != 1)
        return std::nullopt;
    const auto pieces = groupBy.constFirst().split(u'.');
    if (pieces.size() != 3 || pieces[0] != u"resource" || (pieces[1] != u"label" && pieces[1] != u"labels"))
        return std::nullopt;
    asked.window = {*start, *end};
    asked.label = pieces[2];
    return asked;
}

bool answers(const SeriesQuery &series, const Asked &asked)
{
    const MetricQuery &query = series.query;
    return query.reducer && query.match.kind == ResourceMatch::Case::resourceLabel && query.match.label == asked.label
        && rawValue(query.aligner) == asked.aligner && rawValue(*query.reducer) == asked.reducer
        && KindQuery::filter(query) == asked.filter;
}

QJsonObject timeSeries(const MetricQuery &query, const QString &label, const Resource &resource, const Series &line)
{
    QJsonArray points;
    // Newest first, as Google sends them; in the metric's own unit, which the reader scales.
    for (auto point = line.points.crbegin(); point != line.points.crend(); ++point) {
        const QString at = Rfc3339::formatSeconds(point->date);
        points.append(QJsonObject{{QStringLiteral("interval"),
                                      QJsonObject{{QStringLiteral("startTime"), at}, {QStringLiteral("endTime"), at}}},
            {QStringLiteral("value"), QJsonObject{{QStringLiteral("doubleValue"), point->value / query.scale}}}});
    }
    return {{QStringLiteral("metric"), QJsonObject{{QStringLiteral("type"), query.metricType}}},
        {QStringLiteral("resource"),
            QJsonObject{{QStringLiteral("type"), query.resourceType},
                {QStringLiteral("labels"), QJsonObject{{label, resource.matchValue}}}}},
        {QStringLiteral("metricKind"), QStringLiteral("GAUGE")},
        {QStringLiteral("valueType"), QStringLiteral("DOUBLE")}, {QStringLiteral("points"), points}};
}

} // namespace

QList<QJsonObject> answer(const DemoSource &demo, const QString &project, const ListRequest &request)
{
    const auto asked = read(request);
    if (!asked)
        return {QJsonObject()};
    QJsonArray found;
    for (const auto &resource : DemoSource::resources(project)) {
        for (const auto &panel : Templates::panels(resource)) {
            const auto series = std::find_if(panel.series.cbegin(), panel.series.cend(),
                [&](const SeriesQuery &one) { return answers(one, *asked); });
            if (series == panel.series.cend())
                continue;
            // The one series alone: its values depend on the resource, the panel and its name only.
            PanelTemplate alone = panel;
            alone.series = {*series};
            const auto lines = demo.series(alone, resource, asked->window);
            if (!lines.isEmpty())
                found.append(timeSeries(series->query, asked->label, resource, lines.constFirst()));
            break;
        }
    }
    QJsonObject page;
    if (!found.isEmpty())
        page.insert(QStringLiteral("timeSeries"), found);
    return {page};
}

} // namespace nbr::DemoGroupedSeries
