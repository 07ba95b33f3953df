#include "sources/DemoHealth.h"

#include "health/HealthQueries.h"
#include "net/Rfc3339.h"
#include "sources/DemoSource.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

namespace nbr::DemoHealth {

namespace {

struct DemoObjective {
    const char *service;
    const char *id;
    const char *displayName;
    double goal;
    qint64 rollingSeconds; // 0: the calendar month
    double budget; // remaining, now (for the burning one: when the burn began)
    double burn1h;
    double burn6h;
    bool burning;
};

constexpr DemoObjective objectives[]{
    {"checkout-api", "availability", "Checkout requests succeed", 0.999, 30 * 86400, 0.45, 18, 9, true},
    {"checkout-api", "latency", "Checkouts answer within 800 ms", 0.95, 7 * 86400, 0.72, 0.6, 0.8, false},
    {"web-frontend", "availability", "Storefront pages load", 0.995, 0, 0.58, 1.6, 1.2, false},
    {"image-resizer", "availability", "Resized images served", 0.99, 86400, 0.93, 0.3, 0.35, false},
};

struct DemoService {
    const char *id;
    const char *displayName;
};

constexpr DemoService services[]{
    {"checkout-api", "Checkout API"},
    {"web-frontend", "Web storefront"},
    {"image-resizer", "Image resizer"},
    {"batch-workers", "Batch workers"},
};

struct DemoCheck {
    const char *id;
    const char *displayName;
    const char *host;
    const char *path;
    double latencyFactor;
};

constexpr DemoCheck checks[]{
    {"storefront-home-5f2c", "Storefront home page", "shop.example.com", "/", 1.0},
    {"checkout-health-9a41", "Checkout API health", "api.shop.example.com", "/healthz", 0.6},
    {"images-ping-c7d0", "Product images", "img.shop.example.com", "/ping", 0.8},
};

struct DemoLocation {
    const char *location;
    double latencyMs;
};

constexpr DemoLocation locations[]{{"usa-iowa", 85}, {"eur-belgium", 140}, {"apac-singapore", 210}};

constexpr const char *failingCheck = "checkout-health-9a41";
constexpr const char *failingLocation = "apac-singapore";

QString latin(const char *text)
{
    return QString::fromLatin1(text);
}

// A gentle, bounded wobble (±8 %) that differs per series and repeats every few hours.
double wobble(const QString &key, const QDateTime &at)
{
    const quint64 hash = DemoSource::fnv1a(key);
    const double phase = double(hash % 6283) / 1000.0;
    const double period = 3600.0 * double(3 + hash % 5);
    const double t = double(at.toMSecsSinceEpoch()) / 1000.0;
    return 1 + 0.08 * std::sin(2 * std::numbers::pi * t / period + phase);
}

// The burn of the burning objective began three and a half hours before launch.
QDateTime burnStart(const DemoSource &demo)
{
    return demo.incidentStart.addSecs(-3 * 3600);
}

double hoursSince(const QDateTime &from, const QDateTime &to)
{
    return double(from.msecsTo(to)) / 3600000.0;
}

enum class Selector { compliance, budgetFraction, burnRate1h, burnRate6h };

double sloValue(const DemoSource &demo, const DemoObjective &o, Selector selector, const QDateTime &at)
{
    const QString key = latin(o.service) + u'/' + latin(o.id);
    const double periodHours = double(o.rollingSeconds > 0 ? o.rollingSeconds : 30 * 86400) / 3600.0;
    // Before its burn began, the burning objective was as calm as the others.
    const bool calmBefore = o.burning && at < burnStart(demo);
    double budget = o.budget + 0.01 * (wobble(key + u"|budget", at) - 1);
    if (o.burning && !calmBefore)
        budget -= o.burn6h * hoursSince(burnStart(demo), at) / periodHours;
    switch (selector) {
    case Selector::compliance:
        return 1 - (1 - budget) * (1 - o.goal);
    case Selector::budgetFraction:
        return budget;
    case Selector::burnRate1h:
        return (calmBefore ? 0.4 : o.burn1h) * wobble(key + u"|1h", at);
    case Selector::burnRate6h:
        return (calmBefore ? 0.5 : o.burn6h) * wobble(key + u"|6h", at);
    }
    return 0;
}

double passedFraction(
    const DemoSource &demo, const QString &check, const QString &location, const QDateTime &from, const QDateTime &to)
{
    if (check != latin(failingCheck) || location != latin(failingLocation))
        return 1;
    const QDateTime failing = demo.incidentStart;
    if (to <= failing)
        return 1;
    if (from >= failing)
        return 0;
    return double(from.msecsTo(failing)) / double(from.msecsTo(to));
}

double latency(const DemoSource &demo, const QString &check, const QString &location, const QDateTime &at)
{
    double base = 100;
    for (const auto &l : locations) {
        if (location == latin(l.location))
            base = l.latencyMs;
    }
    for (const auto &c : checks) {
        if (check == latin(c.id))
            base *= c.latencyFactor;
    }
    // A failing check waits for its time-out.
    if (passedFraction(demo, check, location, at.addSecs(-60), at) < 1)
        base *= 4;
    return base * wobble(check + u'@' + location, at);
}

bool hasItem(const ListRequest &request, const QString &name, const QString &wanted)
{
    return std::any_of(request.query.cbegin(), request.query.cend(),
        [&](const auto &item) { return item.first == name && item.second == wanted; });
}

// The instants Google aligns a window to: its end, and every step before it down to its start;
// none after now (the future has no data), newest first as Google sends them.
QList<QDateTime> alignedInstants(const ListRequest &request, const QDateTime &now)
{
    const auto start = Rfc3339::parse(request.value(u"interval.startTime"));
    const auto end = Rfc3339::parse(request.value(u"interval.endTime"));
    if (!start || !end || *end < *start)
        return {};
    TimeWindow window{*start, *end};
    qint64 step = window.alignmentSeconds();
    const QString period = request.value(u"aggregation.alignmentPeriod");
    if (period.endsWith(u's') && period.chopped(1).toLongLong() > 0)
        step = period.chopped(1).toLongLong();
    QList<QDateTime> instants;
    for (QDateTime t = *end; t >= *start && instants.size() < 100'000; t = t.addSecs(-step)) {
        if (t <= now)
            instants.append(t);
    }
    return instants;
}

QJsonObject timeSeries(const QList<QDateTime> &instants, qint64 step, const std::function<double(QDateTime)> &valueAt,
    const QJsonObject &metric = {})
{
    QJsonArray points;
    for (const auto &t : instants) {
        points.append(QJsonObject{
            {QStringLiteral("interval"),
                QJsonObject{{QStringLiteral("startTime"), Rfc3339::formatSeconds(t.addSecs(-step))},
                    {QStringLiteral("endTime"), Rfc3339::formatSeconds(t)}}},
            {QStringLiteral("value"), QJsonObject{{QStringLiteral("doubleValue"), valueAt(t)}}},
        });
    }
    QJsonObject series{{QStringLiteral("metricKind"), QStringLiteral("GAUGE")},
        {QStringLiteral("valueType"), QStringLiteral("DOUBLE")}, {QStringLiteral("points"), points}};
    if (!metric.isEmpty())
        series.insert(QStringLiteral("metric"), metric);
    return series;
}

qint64 stepOf(const QList<QDateTime> &instants)
{
    return instants.size() > 1 ? instants[1].secsTo(instants[0]) : 60;
}

QList<QJsonObject> page(const QString &key, const QJsonArray &entries)
{
    // Google leaves an empty list out of its answer altogether.
    if (entries.isEmpty())
        return {QJsonObject()};
    return {QJsonObject{{key, entries}}};
}

QList<QJsonObject> serviceList(const QString &project)
{
    QJsonArray entries;
    for (const auto &s : services)
        entries.append(QJsonObject{
            {QStringLiteral("name"),
                QString(QStringLiteral("projects/") + project + QStringLiteral("/services/") + latin(s.id))},
            {QStringLiteral("displayName"), latin(s.displayName)},
            {QStringLiteral("custom"), QJsonObject()},
        });
    return page(QStringLiteral("services"), entries);
}

QString objectiveName(const QString &project, const DemoObjective &o)
{
    return QStringLiteral("projects/") + project + QStringLiteral("/services/") + latin(o.service)
        + QStringLiteral("/serviceLevelObjectives/") + latin(o.id);
}

QList<QJsonObject> objectiveList(const QString &project, const QString &service)
{
    QJsonArray entries;
    for (const auto &o : objectives) {
        if (service != latin(o.service))
            continue;
        QJsonObject entry{{QStringLiteral("name"), objectiveName(project, o)},
            {QStringLiteral("displayName"), latin(o.displayName)}, {QStringLiteral("goal"), o.goal}};
        if (o.rollingSeconds > 0)
            entry.insert(QStringLiteral("rollingPeriod"), QString(QString::number(o.rollingSeconds) + u's'));
        else
            entry.insert(QStringLiteral("calendarPeriod"), QStringLiteral("MONTH"));
        entries.append(entry);
    }
    return page(QStringLiteral("serviceLevelObjectives"), entries);
}

QList<QJsonObject> checkList(const QString &project)
{
    QJsonArray entries;
    for (const auto &c : checks)
        entries.append(QJsonObject{
            {QStringLiteral("name"),
                QString(QStringLiteral("projects/") + project + QStringLiteral("/uptimeCheckConfigs/") + latin(c.id))},
            {QStringLiteral("displayName"), latin(c.displayName)},
            {QStringLiteral("monitoredResource"),
                QJsonObject{{QStringLiteral("type"), QStringLiteral("uptime_url")},
                    {QStringLiteral("labels"),
                        QJsonObject{
                            {QStringLiteral("host"), latin(c.host)}, {QStringLiteral("project_id"), project}}}}},
            {QStringLiteral("httpCheck"),
                QJsonObject{{QStringLiteral("path"), latin(c.path)}, {QStringLiteral("port"), 443},
                    {QStringLiteral("useSsl"), true}}},
            {QStringLiteral("period"), QStringLiteral("60s")},
            {QStringLiteral("timeout"), QStringLiteral("10s")},
            {QStringLiteral("selectedRegions"),
                QJsonArray{QStringLiteral("USA_IOWA"), QStringLiteral("EUROPE"), QStringLiteral("ASIA_PACIFIC")}},
        });
    return page(QStringLiteral("uptimeCheckConfigs"), entries);
}

std::optional<QList<QJsonObject>> selectorSeries(
    const DemoSource &demo, const QString &project, const ListRequest &request, const QDateTime &now)
{
    static const QRegularExpression call(
        QStringLiteral(R"re(\A(select_slo_\w+)\("([^"\\]*)"(?:, "([^"\\]*)")?\)\z)re"));
    const auto match = call.match(request.value(u"filter"));
    if (!match.hasMatch())
        return std::nullopt;
    std::optional<Selector> selector;
    if (match.captured(1) == u"select_slo_compliance")
        selector = Selector::compliance;
    else if (match.captured(1) == u"select_slo_budget_fraction")
        selector = Selector::budgetFraction;
    else if (match.captured(1) == u"select_slo_burn_rate" && match.captured(3) == u"1h")
        selector = Selector::burnRate1h;
    else if (match.captured(1) == u"select_slo_burn_rate" && match.captured(3) == u"6h")
        selector = Selector::burnRate6h;
    for (const auto &o : objectives) {
        if (!selector || match.captured(2) != objectiveName(project, o))
            continue;
        const auto instants = alignedInstants(request, now);
        if (instants.isEmpty())
            return page(QStringLiteral("timeSeries"), {});
        const auto series = timeSeries(instants, stepOf(instants),
            [&demo, &o, s = *selector](const QDateTime &at) { return sloValue(demo, o, s, at); });
        return page(QStringLiteral("timeSeries"), {series});
    }
    return page(QStringLiteral("timeSeries"), {});
}

std::optional<QList<QJsonObject>> uptimeSeries(const DemoSource &demo, const ListRequest &request, const QDateTime &now)
{
    const QString filter = request.value(u"filter");
    const bool passed = filter.contains(latin(HealthQueries::checkPassedMetric));
    if (!passed && !filter.contains(latin(HealthQueries::requestLatencyMetric)))
        return std::nullopt;
    static const QRegularExpression checkClause(QStringLiteral(R"re(metric\.labels\.check_id = "([^"\\]*)")re"));
    static const QRegularExpression locationClause(
        QStringLiteral(R"re(metric\.labels\.checker_location = "([^"\\]*)")re"));
    const auto onlyCheck = checkClause.match(filter);
    const auto onlyLocation = locationClause.match(filter);
    const bool grouped
        = hasItem(request, QStringLiteral("aggregation.groupByFields"), QStringLiteral("metric.labels.check_id"))
        && hasItem(
            request, QStringLiteral("aggregation.groupByFields"), QStringLiteral("metric.labels.checker_location"));
    const auto instants = alignedInstants(request, now);
    const qint64 step = stepOf(instants);
    QJsonArray list;
    for (const auto &c : checks) {
        for (const auto &l : locations) {
            const QString check = latin(c.id);
            const QString location = latin(l.location);
            if ((onlyCheck.hasMatch() && onlyCheck.captured(1) != check)
                || (onlyLocation.hasMatch() && onlyLocation.captured(1) != location) || instants.isEmpty())
                continue;
            const auto valueAt = [&demo, passed, check, location, step](const QDateTime &at) {
                return passed ? passedFraction(demo, check, location, at.addSecs(-step), at)
                              : latency(demo, check, location, at);
            };
            QJsonObject metric;
            if (grouped)
                metric = QJsonObject{{QStringLiteral("labels"),
                    QJsonObject{{QStringLiteral("check_id"), check}, {QStringLiteral("checker_location"), location}}}};
            list.append(timeSeries(instants, step, valueAt, metric));
        }
    }
    // Ungrouped, Google combines whatever matched into one series; the demo narrows to one pair
    // for that, so the first is the one.
    if (!grouped && list.size() > 1)
        list = QJsonArray{list.first()};
    return page(QStringLiteral("timeSeries"), list);
}

} // namespace

std::optional<QList<QJsonObject>> answer(
    const DemoSource &demo, const QString &project, const ListRequest &request, const QDateTime &now)
{
    static const QRegularExpression objectivesOf(QStringLiteral(R"(\Aservices/([^/]+)/serviceLevelObjectives\z)"));
    if (request.collection == u"services")
        return serviceList(project);
    if (const auto match = objectivesOf.match(request.collection); match.hasMatch())
        return objectiveList(project, match.captured(1));
    if (request.collection == u"uptimeCheckConfigs")
        return checkList(project);
    if (request.collection != u"timeSeries")
        return std::nullopt;
    if (auto slo = selectorSeries(demo, project, request, now))
        return slo;
    return uptimeSeries(demo, request, now);
}

} // namespace nbr::DemoHealth
