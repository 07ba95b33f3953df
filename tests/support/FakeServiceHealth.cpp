#include "FakeServiceHealth.h"

#include "FakeFilterSyntax.h"

#include <QDateTime>
#include <QJsonArray>
#include <QRegularExpression>
#include <QUuid>

namespace nbr::test {

namespace {

using namespace FilterSyntax;

using Items = QList<std::pair<QString, QString>>;

// Google reads a query as a form: "+" is a space, then percent-decoding.
QString decoded(QByteArray text)
{
    text.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(text));
}

Items items(const QByteArray &query)
{
    Items result;
    for (const auto &item : query.split('&')) {
        if (item.isEmpty())
            continue;
        const auto eq = item.indexOf('=');
        result.append({decoded(item.left(eq)), eq < 0 ? QString() : decoded(item.mid(eq + 1))});
    }
    return result;
}

std::optional<QString> first(const Items &items, const QString &name)
{
    for (const auto &[key, value] : items) {
        if (key == name)
            return value;
    }
    return std::nullopt;
}

QStringList all(const Items &items, const QString &name)
{
    QStringList values;
    for (const auto &[key, value] : items) {
        if (key == name)
            values.append(value);
    }
    return values;
}

// The request without its page token: a token is good only for the request it was issued for.
QString requestKey(const QByteArray &path, Items items)
{
    items.removeIf([](const auto &item) { return item.first == u"pageToken"; });
    QString key = QString::fromLatin1(path);
    for (const auto &[name, value] : items)
        key += u'&' + name + u'=' + value;
    return key;
}

FakeResponse invalid(const QString &message)
{
    return FakeServiceHealth::error(400, QStringLiteral("INVALID_ARGUMENT"), message);
}

FakeResponse notFound(const QString &message)
{
    return FakeServiceHealth::error(404, QStringLiteral("NOT_FOUND"), message);
}

QJsonObject point(const QDateTime &end, qint64 step, double value)
{
    return {{QStringLiteral("interval"),
                QJsonObject{{QStringLiteral("startTime"), end.addSecs(-step).toString(Qt::ISODate)},
                    {QStringLiteral("endTime"), end.toString(Qt::ISODate)}}},
        {QStringLiteral("value"), QJsonObject{{QStringLiteral("doubleValue"), value}}}};
}

} // namespace

FakeResponse FakeServiceHealth::error(int code, const QString &status, const QString &message)
{
    return FakeResponse::json({{QStringLiteral("error"),
                                  QJsonObject{{QStringLiteral("code"), code}, {QStringLiteral("message"), message},
                                      {QStringLiteral("status"), status}}}},
        code);
}

void FakeServiceHealth::addService(const QString &project, Service service)
{
    m_projects[project].services.append(std::move(service));
}

void FakeServiceHealth::addCheck(const QString &project, Check check)
{
    m_projects[project].checks.append(std::move(check));
}

void FakeServiceHealth::setCell(const QString &project, const QString &checkID, const QString &location, Cell cell)
{
    m_projects[project].cells.insert({checkID, location}, cell);
}

void FakeServiceHealth::refuse(const QString &project, const QString &message)
{
    m_projects[project].refusal = message;
}

FakeGoogle::Handler FakeServiceHealth::handler()
{
    return [this](const RecordedRequest &request) {
        if (auto response = answer(request))
            return *response;
        return notFound(QStringLiteral("No fake answer for ") + QString::fromUtf8(request.path));
    };
}

FakeResponse FakeServiceHealth::page(
    const QString &key, const QJsonArray &entries, const QString &request, qsizetype offset, const QJsonObject &extra)
{
    QJsonObject body = extra;
    QJsonArray slice;
    for (qsizetype i = offset; i < entries.size() && i < offset + m_pageSize; ++i)
        slice.append(entries[i]);
    if (!slice.isEmpty())
        body.insert(key, slice);
    if (offset + m_pageSize < entries.size()) {
        const QString token = QUuid::createUuid().toString(QUuid::Id128);
        m_tokens.insert(token, {request, offset + m_pageSize});
        body.insert(QStringLiteral("nextPageToken"), token);
    }
    return FakeResponse::json(body);
}

std::optional<FakeResponse> FakeServiceHealth::answer(const RecordedRequest &request)
{
    static const QRegularExpression route(QStringLiteral(
        R"(\A/v3/projects/([^/]+)/(services|services/([^/]+)/serviceLevelObjectives|uptimeCheckConfigs|timeSeries)\z)"));
    const auto match = route.match(QString::fromLatin1(request.path));
    if (!match.hasMatch())
        return std::nullopt;
    if (!request.header("Authorization").startsWith("Bearer ") || request.header("Authorization").size() <= 7)
        return error(401, QStringLiteral("UNAUTHENTICATED"),
            QStringLiteral("Request is missing required authentication credential."));
    const QString projectID = QString::fromUtf8(QByteArray::fromPercentEncoding(match.captured(1).toLatin1()));
    const Project project = m_projects.value(projectID);
    if (project.refusal)
        return error(403, QStringLiteral("PERMISSION_DENIED"), *project.refusal);

    const Items query = items(request.query);
    const QString key = requestKey(request.path, query);
    qsizetype offset = 0;
    if (const auto token = first(query, QStringLiteral("pageToken"))) {
        const auto issued = m_tokens.constFind(*token);
        if (issued == m_tokens.cend() || issued->request != key)
            return invalid(QStringLiteral("The page token is not valid."));
        offset = issued->offset;
    }

    const QString collection = match.captured(2);
    if (collection == u"services") {
        QJsonArray entries;
        for (const auto &service : project.services) {
            QJsonObject entry{
                {QStringLiteral("name"),
                    QString(QStringLiteral("projects/") + projectID + QStringLiteral("/services/") + service.id)},
                {QStringLiteral("custom"), QJsonObject()}};
            if (!service.displayName.isEmpty())
                entry.insert(QStringLiteral("displayName"), service.displayName);
            entries.append(entry);
        }
        return page(QStringLiteral("services"), entries, key, offset);
    }
    if (collection == u"uptimeCheckConfigs") {
        QJsonArray entries;
        for (const auto &check : project.checks) {
            QJsonObject entry{{QStringLiteral("name"),
                                  QString(QStringLiteral("projects/") + projectID
                                      + QStringLiteral("/uptimeCheckConfigs/") + check.id)},
                {QStringLiteral("monitoredResource"),
                    QJsonObject{{QStringLiteral("type"), QStringLiteral("uptime_url")},
                        {QStringLiteral("labels"),
                            QJsonObject{
                                {QStringLiteral("host"), check.host}, {QStringLiteral("project_id"), projectID}}}}},
                {QStringLiteral("httpCheck"),
                    QJsonObject{{QStringLiteral("path"), check.path}, {QStringLiteral("port"), 443},
                        {QStringLiteral("useSsl"), true}}},
                {QStringLiteral("period"), QStringLiteral("60s")}, {QStringLiteral("timeout"), QStringLiteral("10s")},
                {QStringLiteral("checkerType"), QStringLiteral("STATIC_IP_CHECKERS")}};
            if (!check.displayName.isEmpty())
                entry.insert(QStringLiteral("displayName"), check.displayName);
            if (!check.regions.isEmpty())
                entry.insert(QStringLiteral("selectedRegions"), QJsonArray::fromStringList(check.regions));
            entries.append(entry);
        }
        return page(QStringLiteral("uptimeCheckConfigs"), entries, key, offset,
            {{QStringLiteral("totalSize"), int(entries.size())}});
    }
    if (collection == u"timeSeries")
        return timeSeries(projectID, project, query, key, offset);

    const QString serviceID = match.captured(3);
    const auto service = std::find_if(
        project.services.cbegin(), project.services.cend(), [&](const Service &one) { return one.id == serviceID; });
    if (service == project.services.cend())
        return notFound(QStringLiteral("Requested entity was not found."));
    QJsonArray entries;
    for (const auto &objective : service->objectives) {
        QJsonObject entry{{QStringLiteral("name"),
                              QString(QStringLiteral("projects/") + projectID + QStringLiteral("/services/")
                                  + service->id + QStringLiteral("/serviceLevelObjectives/") + objective.id)},
            {QStringLiteral("goal"), objective.goal},
            {QStringLiteral("serviceLevelIndicator"),
                QJsonObject{
                    {QStringLiteral("requestBased"), QJsonObject{{QStringLiteral("goodTotalRatio"), QJsonObject()}}}}}};
        if (!objective.displayName.isEmpty())
            entry.insert(QStringLiteral("displayName"), objective.displayName);
        if (!objective.calendarPeriod.isEmpty())
            entry.insert(QStringLiteral("calendarPeriod"), objective.calendarPeriod);
        else
            entry.insert(QStringLiteral("rollingPeriod"), objective.rollingPeriod);
        entries.append(entry);
    }
    return page(QStringLiteral("serviceLevelObjectives"), entries, key, offset);
}

FakeResponse FakeServiceHealth::timeSeries(
    const QString &projectID, const Project &project, const Items &query, const QString &key, qsizetype offset)
{
    const auto filter = first(query, QStringLiteral("filter"));
    if (!filter || filter->trimmed().isEmpty())
        return invalid(QStringLiteral("Field filter had an invalid value of \"\": the filter is required."));
    const auto end = instant(first(query, QStringLiteral("interval.endTime")));
    if (!end)
        return invalid(QStringLiteral("Field interval.endTime had an invalid value: a time with a zone is required."));
    const auto startText = first(query, QStringLiteral("interval.startTime"));
    const auto start = startText ? instant(startText) : end;
    if (!start)
        return invalid(QStringLiteral("Field interval.startTime had an invalid value."));
    if (*end < *start)
        return invalid(QStringLiteral("The start time must be before the end time."));

    const QString aligner
        = first(query, QStringLiteral("aggregation.perSeriesAligner")).value_or(QStringLiteral("ALIGN_NONE"));
    const auto reducer = first(query, QStringLiteral("aggregation.crossSeriesReducer"));
    const auto periodText = first(query, QStringLiteral("aggregation.alignmentPeriod"));
    const QStringList groupBy = all(query, QStringLiteral("aggregation.groupByFields"));
    if (!aligners().contains(aligner))
        return invalid(QStringLiteral("Field aggregation.perSeriesAligner had an invalid value of \"") + aligner
            + QStringLiteral("\"."));
    if (reducer && !reducers().contains(*reducer))
        return invalid(QStringLiteral("Field aggregation.crossSeriesReducer had an invalid value of \"") + *reducer
            + QStringLiteral("\"."));
    if (reducer && *reducer != u"REDUCE_NONE" && aligner == u"ALIGN_NONE")
        return invalid(QStringLiteral("A cross-series reducer requires a per-series aligner."));
    static const QRegularExpression periodForm(QStringLiteral(R"(\A([0-9]+)s\z)"));
    qint64 step = 0;
    if (aligner != u"ALIGN_NONE") {
        const auto period = periodForm.match(periodText.value_or(QString()));
        if (!period.hasMatch() || period.captured(1).toLongLong() < 60)
            return invalid(QStringLiteral("The alignment period must be at least 60s when an aligner is given."));
        step = period.captured(1).toLongLong();
    }
    static const QRegularExpression groupForm(
        QStringLiteral(R"(\A(resource\.type|(?:metric|resource)\.labels?\.[a-z_][a-z0-9_]*)\z)"));
    for (const auto &field : groupBy) {
        if (!groupForm.match(field).hasMatch())
            return invalid(QStringLiteral("Field aggregation.groupByFields had an invalid value of \"") + field
                + QStringLiteral("\"."));
    }
    QList<QDateTime> instants;
    for (QDateTime t = *end; t >= *start && instants.size() < 10'000; t = t.addSecs(-std::max<qint64>(step, 60)))
        instants.append(t);

    QJsonArray series;
    if (filter->trimmed().startsWith(QStringLiteral("select_slo_"))) {
        const auto call = selectorCall(*filter);
        if (!call)
            return invalid(QStringLiteral("Field filter had an invalid value of \"") + *filter
                + QStringLiteral("\": could not parse the time series selector."));
        static const QSet<QString> oneArgument{QStringLiteral("select_slo_budget"),
            QStringLiteral("select_slo_budget_fraction"), QStringLiteral("select_slo_budget_total"),
            QStringLiteral("select_slo_compliance"), QStringLiteral("select_slo_counts"),
            QStringLiteral("select_slo_good_ratio"), QStringLiteral("select_slo_health")};
        static const QRegularExpression lookback(QStringLiteral(R"(\A[0-9]+(ns|us|ms|s|m|h)\z)"));
        const bool burnRate = call->name == u"select_slo_burn_rate";
        if (!burnRate && !oneArgument.contains(call->name))
            return invalid(QStringLiteral("Unknown time series selector ") + call->name + u'.');
        if (call->arguments.size() != (burnRate ? 2 : 1))
            return invalid(call->name + QStringLiteral(" takes ")
                + (burnRate ? QStringLiteral("two") : QStringLiteral("one")) + QStringLiteral(" argument(s)."));
        if (burnRate && !lookback.match(call->arguments[1]).hasMatch())
            return invalid(QStringLiteral("The lookback period \"") + call->arguments[1]
                + QStringLiteral("\" is not a duration."));
        static const QRegularExpression sloName(
            QStringLiteral(R"(\Aprojects/([^/]+)/services/([^/]+)/serviceLevelObjectives/([^/]+)\z)"));
        const auto name = sloName.match(call->arguments[0]);
        if (!name.hasMatch())
            return invalid(QStringLiteral("\"") + call->arguments[0]
                + QStringLiteral("\" is not the resource name of a service-level objective."));
        if (booleanOnly(aligner))
            return invalid(QStringLiteral("The aligner ") + aligner
                + QStringLiteral(" cannot be applied to metrics with kind GAUGE and value type DOUBLE."));
        std::optional<Objective> objective;
        for (const auto &service : project.services) {
            for (const auto &one : service.objectives) {
                if (name.captured(1) == projectID && name.captured(2) == service.id && name.captured(3) == one.id)
                    objective = one;
            }
        }
        if (!objective)
            return notFound(QStringLiteral("Requested entity was not found."));
        std::optional<double> value;
        if (call->name == u"select_slo_compliance")
            value = objective->numbers.compliance;
        else if (call->name == u"select_slo_budget_fraction")
            value = objective->numbers.budgetFraction;
        else if (burnRate && call->arguments[1] == u"1h")
            value = objective->numbers.burnRate1h;
        else if (burnRate && call->arguments[1] == u"6h")
            value = objective->numbers.burnRate6h;
        if (value) {
            QJsonArray points;
            for (const auto &t : instants)
                points.append(point(t, step, *value));
            series.append(QJsonObject{{QStringLiteral("metricKind"), QStringLiteral("GAUGE")},
                {QStringLiteral("valueType"), QStringLiteral("DOUBLE")}, {QStringLiteral("points"), points}});
        }
        return page(QStringLiteral("timeSeries"), series, key, offset);
    }

    const auto clauses = metricClauses(*filter);
    if (!clauses)
        return invalid(QStringLiteral("Field filter had an invalid value of \"") + *filter
            + QStringLiteral("\": could not parse the filter."));
    QString metricType;
    QHash<QString, QString> labels;
    for (const auto &clause : *clauses) {
        if (clause.key == u"metric.type")
            metricType = clause.value;
        else
            labels.insert(clause.key, clause.value);
    }
    if (metricType.isEmpty())
        return invalid(QStringLiteral("A filter must name a metric type."));
    const bool passed = metricType == u"monitoring.googleapis.com/uptime_check/check_passed";
    if (!passed && metricType != u"monitoring.googleapis.com/uptime_check/request_latency")
        return notFound(
            QStringLiteral("Cannot find metric(s) that match type = \"") + metricType + QStringLiteral("\"."));
    if ((passed && numericOnly(aligner)) || (!passed && booleanOnly(aligner)))
        return invalid(QStringLiteral("The aligner ") + aligner
            + QStringLiteral(" cannot be applied to metrics with kind GAUGE and value type ")
            + (passed ? QStringLiteral("BOOL.") : QStringLiteral("DOUBLE.")));

    const bool reduced = reducer && *reducer != u"REDUCE_NONE";
    QList<std::pair<std::pair<QString, QString>, Cell>> matching;
    for (auto cell = project.cells.cbegin(); cell != project.cells.cend(); ++cell) {
        const auto &[check, location] = cell.key();
        if (labels.contains(QStringLiteral("metric.labels.check_id"))
            && labels.value(QStringLiteral("metric.labels.check_id")) != check)
            continue;
        if (labels.contains(QStringLiteral("metric.labels.checker_location"))
            && labels.value(QStringLiteral("metric.labels.checker_location")) != location)
            continue;
        matching.append({cell.key(), cell.value()});
    }
    const auto valueOf = [passed](const Cell &cell, bool newest) {
        if (!passed)
            return cell.latencyMs;
        return newest && cell.latestPassed ? *cell.latestPassed : cell.passed;
    };
    const auto seriesOf = [&](const QJsonObject &metricLabels, const QList<Cell> &cells) {
        QJsonArray points;
        for (qsizetype i = 0; i < instants.size(); ++i) {
            double sum = 0;
            for (const auto &cell : cells)
                sum += valueOf(cell, i == 0);
            points.append(point(instants[i], step, sum / double(cells.size())));
        }
        QJsonObject one{
            {QStringLiteral("metric"),
                QJsonObject{{QStringLiteral("type"), metricType}, {QStringLiteral("labels"), metricLabels}}},
            {QStringLiteral("metricKind"), QStringLiteral("GAUGE")},
            {QStringLiteral("valueType"),
                passed && aligner == u"ALIGN_NONE" ? QStringLiteral("BOOL") : QStringLiteral("DOUBLE")},
            {QStringLiteral("points"), points}};
        if (!reduced)
            one.insert(QStringLiteral("resource"),
                QJsonObject{{QStringLiteral("type"), QStringLiteral("uptime_url")},
                    {QStringLiteral("labels"), QJsonObject{{QStringLiteral("project_id"), projectID}}}});
        return one;
    };
    if (reduced) {
        // One series per value of the grouped labels; only those labels stay.
        QMap<QStringList, QList<std::pair<QJsonObject, Cell>>> groups;
        for (const auto &[pair, cell] : matching) {
            QStringList groupKey;
            QJsonObject kept;
            for (const auto &field : groupBy) {
                const QString label = field.section(u'.', 2);
                const QString value = label == u"check_id" ? pair.first
                    : label == u"checker_location"         ? pair.second
                                                           : QString();
                groupKey.append(value);
                if (field.startsWith(u"metric."))
                    kept.insert(label, value);
            }
            groups[groupKey].append({kept, cell});
        }
        for (const auto &group : groups) {
            QList<Cell> cells;
            for (const auto &[kept, cell] : group)
                cells.append(cell);
            series.append(seriesOf(group.first().first, cells));
        }
    } else {
        for (const auto &[pair, cell] : matching)
            series.append(seriesOf(QJsonObject{{QStringLiteral("check_id"), pair.first},
                                       {QStringLiteral("checker_location"), pair.second}},
                {cell}));
    }
    return page(QStringLiteral("timeSeries"), series, key, offset);
}

} // namespace nbr::test
