#include "alerts/AlertsExport.h"

#include "alerts/AlertsModel.h"
#include "export/RunOutcome.h"
#include "loading/EventWait.h"
#include "net/Rfc3339.h"
#include "values/Csv.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace nbr::AlertsExport {

namespace {

QString openFor(const AlertRow &row, const QDateTime &now)
{
    return row.alert.openTime ? AlertRows::duration(row.alert.openTime->secsTo(now)) : QStringLiteral("—");
}

QString text(const QList<AlertRow> &rows, const QDateTime &now)
{
    if (rows.isEmpty())
        return QStringLiteral("No open alerts.\n");
    QList<QStringList> lines{{QStringLiteral("SEVERITY"), QStringLiteral("POLICY"), QStringLiteral("RESOURCE"),
        QStringLiteral("PROJECT"), QStringLiteral("OPEN FOR"), QStringLiteral("CONDITION")}};
    for (const auto &row : rows)
        lines.append({displayName(row.severity), row.policyName, row.resourceName, row.target.project,
            openFor(row, now), row.condition});
    QList<qsizetype> widths(lines.constFirst().size(), 0);
    for (const auto &line : lines) {
        for (qsizetype i = 0; i < line.size(); ++i)
            widths[i] = std::max(widths[i], line[i].size());
    }
    QString out;
    for (const auto &line : lines) {
        QString printed;
        for (qsizetype i = 0; i < line.size(); ++i)
            printed += i + 1 < line.size() ? line[i].leftJustified(widths[i] + 2) : line[i];
        out += printed.trimmed() + u'\n';
    }
    return out;
}

QString csv(const QList<AlertRow> &rows)
{
    QString out = QStringLiteral("severity,policy,resource,project,opened,condition,alert,console\r\n");
    for (const auto &row : rows) {
        out += Csv::row({rawValue(row.severity), row.policyName, row.resourceName, row.target.project,
            row.alert.openTime ? Rfc3339::formatSeconds(*row.alert.openTime) : QString(), row.condition, row.alert.name,
            consoleURL(row.alert).toString()});
    }
    return out;
}

QString json(const QList<AlertRow> &rows)
{
    QJsonArray list;
    for (const auto &row : rows) {
        QJsonObject entry{{QStringLiteral("name"), row.alert.name}, {QStringLiteral("project"), row.target.project},
            {QStringLiteral("severity"), rawValue(row.severity)}, {QStringLiteral("policy"), row.policyName},
            {QStringLiteral("resource"), row.resourceName}, {QStringLiteral("resourceType"), row.alert.resource.type},
            {QStringLiteral("condition"), row.condition},
            {QStringLiteral("console"), consoleURL(row.alert).toString()}};
        if (row.target.resource)
            entry.insert(QStringLiteral("resourceID"), row.target.resource->id());
        if (row.alert.openTime)
            entry.insert(QStringLiteral("openTime"), Rfc3339::formatSeconds(*row.alert.openTime));
        list.append(entry);
    }
    return QString::fromUtf8(
        QJsonDocument(QJsonObject{{QStringLiteral("alerts"), list}}).toJson(QJsonDocument::Indented));
}

} // namespace

QString render(const QList<AlertRow> &rows, Format format, const QDateTime &now)
{
    switch (format) {
    case Format::csv:
        return csv(rows);
    case Format::json:
        return json(rows);
    case Format::text:
        break;
    }
    return text(rows, now);
}

Result run(AlertsModel &alerts, Format format, int limitMSecs)
{
    Result result;
    const QStringList projects = alerts.projects();
    const bool unread = std::any_of(projects.cbegin(), projects.cend(),
        [&](const QString &project) { return !alerts.hasRead(project) && !alerts.notes().contains(project); });
    if (unread)
        alerts.poll();
    {
        EventWait read{std::chrono::milliseconds(limitMSecs)};
        read.watch(&alerts, &AlertsModel::projectRead);
        read.until([&] { return !alerts.isReading(); });
    }
    // A refusal does not pass by waiting, so it decides the status; what may pass (a failing or
    // silent Google) is told apart so that a script knows to ask again later.
    bool refused = false;
    for (const auto &project : projects) {
        if (alerts.notes().contains(project)) {
            result.problems.append(project + QStringLiteral(": ") + alerts.notes().value(project));
            refused = true;
        } else if (alerts.errors().contains(project)) {
            result.problems.append(project + QStringLiteral(": ") + alerts.errors().value(project));
            refused = refused || !alerts.isErrorTransient(project);
        } else if (!alerts.hasRead(project)) {
            result.problems.append(project + QStringLiteral(": gave up waiting for its alerts"));
        }
    }
    result.output = render(alerts.openAlerts(), format, alerts.now());
    if (!result.problems.isEmpty())
        result.exitCode = int(refused ? ExitStatus::refused : ExitStatus::transient);
    return result;
}

} // namespace nbr::AlertsExport
