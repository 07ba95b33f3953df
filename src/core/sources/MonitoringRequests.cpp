#include "sources/MonitoringRequests.h"

#include "net/Rfc3339.h"
#include "values/RawValue.h"

#include <QList>

#include <utility>

namespace nbr::MonitoringRequests {

namespace {

using QueryItems = QList<std::pair<QString, QString>>;

// Query names and values keep unreserved characters and the few delimiters that are harmless
// inside a query component; "&", "=", "#", "+" and everything else are escaped, so no value can
// split the query and a "+" can never arrive as a space.
QByteArray encodeQueryComponent(const QString &text)
{
    return QUrl::toPercentEncoding(text, QByteArrayLiteral("!$'()*,;:@/?"));
}

QByteArray encodeQuery(const QueryItems &items)
{
    QByteArray query;
    for (const auto &[name, value] : items) {
        if (!query.isEmpty())
            query += '&';
        query += encodeQueryComponent(name) + '=' + encodeQueryComponent(value);
    }
    return query;
}

QString escapeFilterText(QString text)
{
    return text.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
}

QString quoted(const QString &text)
{
    return u'"' + text + u'"';
}

// The one builder: a list under one project, below whatever path the endpoint already has (a
// stand-in may live under a prefix). The path is set already encoded so that a project's colon
// reaches Google as %3A.
// Each segment of the collection is encoded on its own, so a name with a slash stays one segment.
QUrl projectList(const QUrl &endpoint, const QString &project, const QString &collection, const QueryItems &items)
{
    auto path = endpoint.path(QUrl::FullyEncoded).toLatin1();
    while (path.endsWith('/'))
        path.chop(1);
    path += "/v3/projects/" + encodeUnreserved(project);
    for (const auto &segment : collection.split(u'/'))
        path += '/' + encodeUnreserved(segment);
    QUrl url = endpoint;
    url.setPath(QString::fromLatin1(path), QUrl::StrictMode);
    url.setQuery(QString::fromLatin1(encodeQuery(items)), QUrl::StrictMode);
    return url;
}

QueryItems timeSeriesItems(const QString &filter, const TimeWindow &window, bool headersOnly)
{
    return {
        {QStringLiteral("filter"), filter},
        {QStringLiteral("interval.startTime"), Rfc3339::formatSeconds(window.start)},
        {QStringLiteral("interval.endTime"), Rfc3339::formatSeconds(window.end)},
        {QStringLiteral("view"), headersOnly ? QStringLiteral("HEADERS") : QStringLiteral("FULL")},
    };
}

const QString timeSeries = QStringLiteral("timeSeries");

} // namespace

QUrl panelSeries(const QUrl &endpoint, const QString &project, const MetricQuery &query, const QString &matchValue,
    const TimeWindow &window, int alignmentSeconds)
{
    auto items = timeSeriesItems(filter(query, matchValue), window, false);
    items.append({QStringLiteral("aggregation.alignmentPeriod"), QString::number(alignmentSeconds) + u's'});
    items.append({QStringLiteral("aggregation.perSeriesAligner"), rawValue(query.aligner)});
    // Google refuses grouping without a reducer, so a groupBy alone is not sent.
    if (query.reducer) {
        items.append({QStringLiteral("aggregation.crossSeriesReducer"), rawValue(*query.reducer)});
        if (query.groupBy)
            items.append({QStringLiteral("aggregation.groupByFields"), *query.groupBy});
    }
    return projectList(endpoint, project, timeSeries, items);
}

QUrl probe(const QUrl &endpoint, const QString &project, const QString &filter, const TimeWindow &window)
{
    return projectList(endpoint, project, timeSeries, timeSeriesItems(filter, window, true));
}

QUrl list(const QUrl &endpoint, const QString &project, const ListRequest &request)
{
    return projectList(endpoint, project, request.collection, request.query);
}

QString filter(const MetricQuery &query, const QString &matchValue)
{
    QStringList clauses{QStringLiteral("metric.type = ") + quoted(query.metricType),
        QStringLiteral("resource.type = ") + quoted(query.resourceType)};
    switch (query.match.kind) {
    case ResourceMatch::Case::resourceLabel:
        clauses.append(QStringLiteral("resource.labels.") + query.match.label + QStringLiteral(" = ")
            + quoted(escapeFilterText(matchValue)));
        break;
    case ResourceMatch::Case::instanceNamePrefix:
        clauses.append(QStringLiteral("metric.labels.instance_name = starts_with(")
            + quoted(escapeFilterText(matchValue + u'-')) + u')');
        break;
    }
    if (query.extraFilter)
        clauses.append(*query.extraFilter);
    return clauses.join(QStringLiteral(" AND "));
}

QUrl pageURL(const QUrl &url, const std::optional<QString> &token)
{
    if (!token)
        return url;
    QByteArray query = url.query(QUrl::FullyEncoded).toLatin1();
    if (!query.isEmpty())
        query += '&';
    query += "pageToken=" + encodeUnreserved(*token);
    QUrl next = url;
    next.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return next.isValid() ? next : url;
}

QByteArray encodeUnreserved(const QString &text)
{
    // toPercentEncoding leaves exactly the unreserved set alone and writes uppercase hex.
    return QUrl::toPercentEncoding(text);
}

} // namespace nbr::MonitoringRequests
