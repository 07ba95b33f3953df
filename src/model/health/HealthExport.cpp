#include "health/HealthExport.h"

#include "health/BurnRate.h"
#include "health/ServiceHealthModel.h"
#include "loading/EventWait.h"
#include "state/AppModel.h"
#include "values/Csv.h"
#include "values/Instant.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace nbr::HealthExport {

namespace {

void insert(QJsonObject &object, const QString &key, const std::optional<double> &value)
{
    if (value)
        object.insert(key, *value);
}

// Every cell of the matrix that says something: read, or expected and missing.
template <typename Visit> void eachCell(const UptimeMatrix &matrix, Visit visit)
{
    for (const auto &check : matrix.checks) {
        for (const auto &location : matrix.locations) {
            const auto cell = matrix.cell(check.id(), location);
            if (cell.state != UptimeState::notChecked)
                visit(check, location, cell);
        }
    }
}

} // namespace

std::optional<QString> projectOfSelection(const QString &selection)
{
    const auto parts = selection.split(u'/');
    if (parts.size() != 2 || parts[0].isEmpty() || parts[1] != u"health")
        return std::nullopt;
    return parts[0];
}

QString csv(const ProjectHealth &health)
{
    QString text = QStringLiteral("# objectives\r\n");
    text += Csv::row({QStringLiteral("service"), QStringLiteral("objective"), QStringLiteral("goal"),
        QStringLiteral("period"), QStringLiteral("compliance"), QStringLiteral("budget remaining"),
        QStringLiteral("burn rate 1h"), QStringLiteral("burn rate 6h"), QStringLiteral("state")});
    for (const auto &o : health.objectives) {
        text += Csv::row({o.service.displayName, o.objective.displayName, Csv::number(o.objective.goal),
            o.objective.periodText(), Csv::number(o.numbers.compliance), Csv::number(o.numbers.budgetRemaining),
            Csv::number(o.numbers.burnRate1h), Csv::number(o.numbers.burnRate6h), title(o.state())});
    }
    text += QStringLiteral("\r\n# uptime checks\r\n");
    text += Csv::row({QStringLiteral("check"), QStringLiteral("resource"), QStringLiteral("location"),
        QStringLiteral("state"), QStringLiteral("passed over range"), QStringLiteral("latest passed"),
        QStringLiteral("latency (ms)"), QStringLiteral("mean latency (ms)")});
    eachCell(health.uptime, [&](const UptimeCheck &check, const QString &location, const UptimeCell &cell) {
        text += Csv::row(
            {check.displayName, check.resource, location, title(cell.state), Csv::number(cell.passedOverRange),
                Csv::number(cell.latestPassed), Csv::number(cell.latencyMs), Csv::number(cell.meanLatencyMs)});
    });
    return text;
}

QJsonObject json(const QString &project, const ProjectHealth &health, const TimeWindow &uptimeWindow)
{
    QJsonArray objectives;
    for (const auto &o : health.objectives) {
        QJsonObject entry{{QStringLiteral("service"), o.service.displayName},
            {QStringLiteral("objective"), o.objective.displayName}, {QStringLiteral("name"), o.objective.name},
            {QStringLiteral("goal"), o.objective.goal}, {QStringLiteral("period"), o.objective.periodText()},
            {QStringLiteral("periodSeconds"), o.objective.periodSeconds()},
            {QStringLiteral("state"), rawValue(o.state())},
            {QStringLiteral("burnRule"), BurnRate::ruleText(o.objective.periodSeconds())}};
        insert(entry, QStringLiteral("compliance"), o.numbers.compliance);
        insert(entry, QStringLiteral("budgetRemaining"), o.numbers.budgetRemaining);
        insert(entry, QStringLiteral("burnRate1h"), o.numbers.burnRate1h);
        insert(entry, QStringLiteral("burnRate6h"), o.numbers.burnRate6h);
        if (o.error)
            entry.insert(QStringLiteral("error"), *o.error);
        objectives.append(entry);
    }
    QJsonArray uptime;
    eachCell(health.uptime, [&](const UptimeCheck &check, const QString &location, const UptimeCell &cell) {
        QJsonObject entry{{QStringLiteral("check"), check.displayName}, {QStringLiteral("name"), check.name},
            {QStringLiteral("resource"), check.resource}, {QStringLiteral("location"), location},
            {QStringLiteral("state"), rawValue(cell.state)}};
        insert(entry, QStringLiteral("passedOverRange"), cell.passedOverRange);
        insert(entry, QStringLiteral("latestPassed"), cell.latestPassed);
        insert(entry, QStringLiteral("latencyMs"), cell.latencyMs);
        insert(entry, QStringLiteral("meanLatencyMs"), cell.meanLatencyMs);
        uptime.append(entry);
    });
    QJsonObject document{{QStringLiteral("project"), project}, {QStringLiteral("objectives"), objectives},
        {QStringLiteral("uptime"), uptime},
        {QStringLiteral("uptimeWindow"),
            QJsonObject{{QStringLiteral("start"), Instant::isoText(uptimeWindow.start)},
                {QStringLiteral("end"), Instant::isoText(uptimeWindow.end)}}},
        {QStringLiteral("notes"), QJsonArray::fromStringList(problems(health))}};
    if (health.readAt)
        document.insert(QStringLiteral("readAt"), Instant::isoText(*health.readAt));
    return document;
}

QStringList problems(const ProjectHealth &health)
{
    QStringList lines;
    if (health.sloRefusal)
        lines.append(QStringLiteral("objectives: ") + *health.sloRefusal);
    if (health.sloError)
        lines.append(QStringLiteral("objectives: ") + *health.sloError);
    for (const auto &o : health.objectives) {
        // A refusal is said once above, not again for each objective it stopped.
        if (o.error && o.error != health.sloRefusal)
            lines.append(o.service.displayName + QStringLiteral(" / ") + o.objective.displayName + QStringLiteral(": ")
                + *o.error);
    }
    if (health.uptimeRefusal)
        lines.append(QStringLiteral("uptime checks: ") + *health.uptimeRefusal);
    if (health.uptimeError)
        lines.append(QStringLiteral("uptime checks: ") + *health.uptimeError);
    return lines;
}

Result run(ServiceHealthModel &model, const QString &project, Format format, int limitMSecs)
{
    Result result;
    if (!model.projects().contains(project))
        model.setProjects(model.projects() + QStringList{project});
    model.start();
    {
        EventWait read{std::chrono::milliseconds(limitMSecs)};
        read.watch(&model, &ServiceHealthModel::changed);
        read.until([&] { return model.isSettled(project) && !model.isReading(project); });
    }
    if (!model.isSettled(project)) {
        result.problems.append(project + QStringLiteral("/health: gave up waiting for Google"));
        result.exitCode = 1;
        return result;
    }
    const auto health = model.health(project);
    for (const auto &line : problems(health))
        result.problems.append(project + QStringLiteral("/health: ") + line);
    result.output = format == Format::csv
        ? csv(health)
        : QString::fromUtf8(QJsonDocument(json(project, health, model.window())).toJson(QJsonDocument::Indented));
    result.exitCode = result.problems.isEmpty() ? 0 : 1;
    return result;
}

Result run(AppModel &app, const QString &project, Format format, int limitMSecs)
{
    const auto &projects = app.projects()->workspace().projects;
    const bool known = std::any_of(
        projects.cbegin(), projects.cend(), [&](const ProjectEntry &entry) { return entry.projectID == project; });
    if (!known)
        return {1, {}, {QStringLiteral("no project ") + project + QStringLiteral(" in the workspace")}};
    ServiceHealthModel health(
        app.clock(), [&app](const QString &projectID) { return app.projects()->source(projectID); });
    health.setWindow(app.time()->window());
    health.setProjects({project});
    return run(health, project, format, limitMSecs);
}

} // namespace nbr::HealthExport
