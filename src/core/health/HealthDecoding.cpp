#include "health/HealthDecoding.h"

#include "sources/TimeSeriesDecoding.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <cmath>

namespace nbr::HealthDecoding {

namespace {

QList<QJsonObject> entries(const QList<QJsonObject> &pages, const QString &key)
{
    QList<QJsonObject> result;
    for (const auto &page : pages) {
        for (const auto &entry : page.value(key).toArray()) {
            if (entry.isObject())
                result.append(entry.toObject());
        }
    }
    return result;
}

QString text(const QJsonObject &object, const QString &key)
{
    const auto value = object.value(key);
    return value.isString() ? value.toString() : QString();
}

QString orID(const QString &displayName, const QString &name)
{
    return displayName.isEmpty() ? name.section(u'/', -1) : displayName;
}

// What an uptime check looks at, in words.
QString checkedResource(const QJsonObject &config)
{
    const auto http = config.value(QStringLiteral("httpCheck")).toObject();
    const auto tcp = config.value(QStringLiteral("tcpCheck")).toObject();
    const auto monitored = config.value(QStringLiteral("monitoredResource")).toObject();
    const auto labels = monitored.value(QStringLiteral("labels")).toObject();
    const QString host = text(labels, QStringLiteral("host"));
    if (!host.isEmpty()) {
        if (config.contains(QStringLiteral("tcpCheck"))) {
            const int port = tcp.value(QStringLiteral("port")).toInt();
            return QStringLiteral("tcp ") + host + (port > 0 ? u':' + QString::number(port) : QString());
        }
        const bool ssl = http.value(QStringLiteral("useSsl")).toBool();
        const int port = http.value(QStringLiteral("port")).toInt();
        const bool usualPort = port <= 0 || port == (ssl ? 443 : 80);
        QString path = text(http, QStringLiteral("path"));
        if (!path.isEmpty() && !path.startsWith(u'/'))
            path.prepend(u'/');
        return (ssl ? QStringLiteral("https://") : QStringLiteral("http://")) + host
            + (usualPort ? QString() : u':' + QString::number(port)) + path;
    }
    const QString type = text(monitored, QStringLiteral("type"));
    if (!type.isEmpty()) {
        QStringList values;
        for (auto label = labels.constBegin(); label != labels.constEnd(); ++label) {
            if (label.key() != u"project_id" && label.value().isString())
                values.append(label.value().toString());
        }
        return values.isEmpty() ? type : type + u' ' + values.join(QStringLiteral(", "));
    }
    const auto group = config.value(QStringLiteral("resourceGroup")).toObject();
    if (!text(group, QStringLiteral("groupId")).isEmpty())
        return QStringLiteral("group ") + text(group, QStringLiteral("groupId"));
    const auto synthetic = config.value(QStringLiteral("syntheticMonitor")).toObject();
    const auto function = synthetic.value(QStringLiteral("cloudFunctionV2")).toObject();
    if (!text(function, QStringLiteral("name")).isEmpty())
        return QStringLiteral("synthetic monitor ") + text(function, QStringLiteral("name")).section(u'/', -1);
    return {};
}

} // namespace

std::optional<qint64> durationSeconds(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("\\A([0-9]+(?:\\.[0-9]*)?)s\\z"));
    const auto match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const double seconds = match.captured(1).toDouble();
    if (!std::isfinite(seconds) || seconds > 1e15)
        return std::nullopt;
    return qint64(std::llround(seconds));
}

QList<Service> services(const QList<QJsonObject> &pages)
{
    QList<Service> result;
    for (const auto &entry : entries(pages, QStringLiteral("services"))) {
        const QString name = text(entry, QStringLiteral("name"));
        if (name.isEmpty())
            continue;
        result.append({name, orID(text(entry, QStringLiteral("displayName")), name)});
    }
    return result;
}

QList<ServiceLevelObjective> objectives(const QList<QJsonObject> &pages)
{
    QList<ServiceLevelObjective> result;
    for (const auto &entry : entries(pages, QStringLiteral("serviceLevelObjectives"))) {
        ServiceLevelObjective objective;
        objective.name = text(entry, QStringLiteral("name"));
        const auto goal = entry.value(QStringLiteral("goal"));
        if (objective.name.isEmpty() || !goal.isDouble() || !(goal.toDouble() > 0 && goal.toDouble() < 1))
            continue;
        objective.goal = goal.toDouble();
        objective.displayName = orID(text(entry, QStringLiteral("displayName")), objective.name);
        if (const auto rolling = durationSeconds(text(entry, QStringLiteral("rollingPeriod"))); rolling && *rolling > 0)
            objective.rollingSeconds = rolling;
        else if (auto calendar = fromRawValue<CalendarPeriod>(text(entry, QStringLiteral("calendarPeriod"))))
            objective.calendarPeriod = calendar;
        else
            continue;
        result.append(objective);
    }
    return result;
}

QList<UptimeCheck> uptimeChecks(const QList<QJsonObject> &pages)
{
    QList<UptimeCheck> result;
    for (const auto &entry : entries(pages, QStringLiteral("uptimeCheckConfigs"))) {
        UptimeCheck check;
        check.name = text(entry, QStringLiteral("name"));
        if (check.name.isEmpty())
            continue;
        check.displayName = orID(text(entry, QStringLiteral("displayName")), check.name);
        check.resource = checkedResource(entry);
        for (const auto &region : entry.value(QStringLiteral("selectedRegions")).toArray()) {
            if (region.isString() && !region.toString().isEmpty())
                check.regions.append(region.toString());
        }
        result.append(check);
    }
    return result;
}

std::optional<double> latestValue(const QList<QJsonObject> &pages)
{
    std::optional<DataPoint> latest;
    for (const auto &series : TimeSeriesDecoding::parse(pages, QString(), MetricQuery{})) {
        if (!series.points.isEmpty() && (!latest || latest->date < series.points.constLast().date))
            latest = series.points.constLast();
    }
    if (!latest)
        return std::nullopt;
    return latest->value;
}

} // namespace nbr::HealthDecoding
