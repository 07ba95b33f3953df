#include "sources/DemoAlerts.h"

#include "alerts/AlertRequests.h"
#include "net/Rfc3339.h"
#include "sources/DemoSource.h"
#include "sources/MonitoringError.h"
#include "templates/Templates.h"

#include <QJsonArray>

#include <algorithm>

namespace nbr::DemoAlerts {

namespace {

struct DemoAlert {
    QString id;
    QString policyID;
    QDateTime open;
    QDateTime close;
    QJsonObject resource;
    QString metricType;
    QString policyName;
    QString severity;
};

const QString checkoutPolicy = QStringLiteral("4207151009341251327");
const QString ordersPolicy = QStringLiteral("9313371210574182264");

QJsonObject labelled(const char *type, QJsonObject labels)
{
    return {{QStringLiteral("type"), QString::fromLatin1(type)}, {QStringLiteral("labels"), labels}};
}

// When checkout-api's p95, as its chart draws it, is above the policy's 800 ms during the
// incident: from the first whole minute above to the first one back below. Read off the data
// rather than fixed offsets, since how high the incident lifts it depends on the time of day.
std::optional<std::pair<QDateTime, QDateTime>> latencySpan(const DemoSource &demo, const QString &project)
{
    constexpr double threshold = 800;
    const auto resources = DemoSource::resources(project);
    const auto checkout = std::find_if(resources.cbegin(), resources.cend(),
        [](const Resource &resource) { return resource.name == QLatin1String("checkout-api"); });
    const auto panel = checkout != resources.cend() ? Templates::panel(u"run.latency", *checkout) : std::nullopt;
    if (!panel)
        return std::nullopt;
    const SeriesQuery &p95 = panel->series.constFirst();
    const QString key = checkout->id() + u'|' + panel->id + u'|' + p95.name;
    const qint64 start = demo.incidentStart.toSecsSinceEpoch();
    const qint64 end = start + qint64(demo.incidentLength);
    QDateTime open;
    for (qint64 minute = (start / 60 + 1) * 60; minute <= end + 60; minute += 60) {
        const QDateTime at = QDateTime::fromSecsSinceEpoch(minute, Qt::UTC);
        const bool above = demo.value(key, p95.demo, 1.0, true, at) > threshold;
        if (above && !open.isValid())
            open = at;
        else if (!above && open.isValid())
            return std::pair{open, at};
    }
    // Never above: no alert. Above to the incident's end (its fall rules that out): closed after it.
    if (open.isValid())
        return std::pair{open, QDateTime::fromSecsSinceEpoch(end + 60, Qt::UTC)};
    return std::nullopt;
}

QList<DemoAlert> timeline(const DemoSource &demo, const QString &project)
{
    // The last nightly blip (02:10 local time for 20 minutes) over before the incident: last
    // night's, so that a day's chart shows the jump it was raised for.
    const QDate incidentDay = demo.incidentStart.toTimeZone(demo.calendar).date();
    const auto blipOf
        = [&](const QDate &day) { return DemoSource::firstInstantOfDay(day, demo.calendar).addSecs(130 * 60); };
    QDateTime blip = blipOf(incidentDay);
    if (!blip.isValid() || blip.addSecs(1200) > demo.incidentStart)
        blip = blipOf(incidentDay.addDays(-1));
    const auto stamp = [](const QDateTime &at) { return QString::number(at.toSecsSinceEpoch(), 36); };
    QList<DemoAlert> alerts;
    if (const auto latency = latencySpan(demo, project)) {
        alerts.append(
            {QStringLiteral("0.checkout") + stamp(latency->first), checkoutPolicy, latency->first, latency->second,
                labelled("cloud_run_revision",
                    {{QStringLiteral("project_id"), project},
                        {QStringLiteral("service_name"), QStringLiteral("checkout-api")},
                        {QStringLiteral("revision_name"), QStringLiteral("checkout-api-00042-rov")},
                        {QStringLiteral("configuration_name"), QStringLiteral("checkout-api")},
                        {QStringLiteral("location"), QStringLiteral("europe-west1")}}),
                QStringLiteral("run.googleapis.com/request_latencies"),
                QStringLiteral("Checkout latency p95 above 800 ms"), QStringLiteral("CRITICAL")});
    }
    alerts.append({QStringLiteral("0.ordersdb") + stamp(blip), ordersPolicy, blip.addSecs(360), blip.addSecs(960),
        labelled("cloudsql_database",
            {{QStringLiteral("project_id"), project},
                {QStringLiteral("database_id"), QString(project + QStringLiteral(":orders-db"))},
                {QStringLiteral("region"), QStringLiteral("europe-west1")}}),
        QStringLiteral("cloudsql.googleapis.com/database/postgresql/num_backends"),
        QStringLiteral("Orders database connections jump"), QStringLiteral("WARNING")});
    return alerts;
}

QJsonObject toJson(const DemoAlert &alert, const QString &project, bool open)
{
    const QString prefix = QStringLiteral("projects/") + project;
    QJsonObject json{
        {QStringLiteral("name"), QString(prefix + QStringLiteral("/alerts/") + alert.id)},
        {QStringLiteral("state"), open ? QStringLiteral("OPEN") : QStringLiteral("CLOSED")},
        {QStringLiteral("openTime"), Rfc3339::formatSeconds(alert.open)},
        {QStringLiteral("resource"), alert.resource},
        {QStringLiteral("metric"), QJsonObject{{QStringLiteral("type"), alert.metricType}}},
        {QStringLiteral("policy"),
            QJsonObject{{QStringLiteral("name"), QString(prefix + QStringLiteral("/alertPolicies/") + alert.policyID)},
                {QStringLiteral("displayName"), alert.policyName}, {QStringLiteral("severity"), alert.severity}}},
    };
    if (!open)
        json.insert(QStringLiteral("closeTime"), Rfc3339::formatSeconds(alert.close));
    return json;
}

QJsonObject policy(const QString &project, const QString &id, const char *displayName, const char *severity,
    const char *conditionName, const QString &filter, const char *content)
{
    const QString name = QStringLiteral("projects/") + project + QStringLiteral("/alertPolicies/") + id;
    const QJsonObject condition{{QStringLiteral("name"), QString(name + QStringLiteral("/conditions/1"))},
        {QStringLiteral("displayName"), QString::fromLatin1(conditionName)},
        {QStringLiteral("conditionThreshold"), QJsonObject{{QStringLiteral("filter"), filter}}}};
    const QJsonObject runbook{{QStringLiteral("displayName"), QStringLiteral("Runbook")},
        {QStringLiteral("url"), QString(QStringLiteral("https://runbooks.example.com/") + id)}};
    return {{QStringLiteral("name"), name}, {QStringLiteral("displayName"), QString::fromLatin1(displayName)},
        {QStringLiteral("severity"), QString::fromLatin1(severity)}, {QStringLiteral("enabled"), true},
        {QStringLiteral("combiner"), QStringLiteral("OR")}, {QStringLiteral("conditions"), QJsonArray{condition}},
        {QStringLiteral("documentation"),
            QJsonObject{{QStringLiteral("content"), QString::fromUtf8(content)},
                {QStringLiteral("mimeType"), QStringLiteral("text/markdown")},
                {QStringLiteral("links"), QJsonArray{runbook}}}}};
}

} // namespace

QList<QJsonObject> alerts(
    const DemoSource &demo, const QString &project, const ListRequest &request, const QDateTime &now)
{
    const QString filter = request.value(u"filter");
    const bool wantsOpen = filter.isEmpty() || filter == QLatin1String(AlertRequests::openFilter);
    const bool wantsClosed = filter.isEmpty() || filter == QLatin1String(AlertRequests::closedFilter);
    if (!wantsOpen && !wantsClosed)
        throw MonitoringError::api(400, QStringLiteral("Invalid filter: ") + filter);
    QList<DemoAlert> chosen;
    for (const auto &alert : timeline(demo, project)) {
        if (alert.open > now)
            continue;
        const bool open = now < alert.close;
        if (open ? wantsOpen : wantsClosed)
            chosen.append(alert);
    }
    const bool byClose = request.value(u"orderBy").startsWith(QLatin1String("closeTime"));
    std::sort(chosen.begin(), chosen.end(),
        [&](const DemoAlert &a, const DemoAlert &b) { return byClose ? a.close > b.close : a.open > b.open; });
    QJsonArray page;
    for (const auto &alert : chosen)
        page.append(toJson(alert, project, now < alert.close));
    // Google leaves the member out when nothing matches.
    QJsonObject answer;
    if (!page.isEmpty())
        answer.insert(QStringLiteral("alerts"), page);
    return {answer};
}

QList<QJsonObject> policies(const QString &project)
{
    const QJsonArray list{
        policy(project, checkoutPolicy, "Checkout latency p95 above 800 ms", "CRITICAL", "p95 latency above 800 ms",
            QStringLiteral(
                R"(metric.type = "run.googleapis.com/request_latencies" AND resource.type = "cloud_run_revision" AND resource.labels.service_name = "checkout-api")"),
            "Checkout is slow for shoppers.\n\n"
            "1. Look at checkout-api's instances and CPU: is it scaling?\n"
            "2. Look at orders-db's connections: a full pool makes every request wait.\n"
            "3. Roll back the last deploy if it started with it."),
        // A change, not a level: the blip lifts connections by about half, far more than they
        // wander in ten minutes, while no fixed level would tell it from a busy afternoon.
        policy(project, ordersPolicy, "Orders database connections jump", "WARNING",
            "Connections up more than 20 % in 10 min",
            QStringLiteral(
                R"(metric.type = "cloudsql.googleapis.com/database/postgresql/num_backends" AND resource.type = "cloudsql_database")"),
            "The nightly report job shares orders-db and opens its connections around 02:10. A short jump "
            "then is expected; one that lasts means the job is stuck."),
    };
    return {QJsonObject{{QStringLiteral("alertPolicies"), list}, {QStringLiteral("totalSize"), list.size()}}};
}

} // namespace nbr::DemoAlerts
