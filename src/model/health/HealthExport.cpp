#include "health/HealthExport.h"

#include "health/BurnRate.h"
#include "health/ServiceHealthModel.h"
#include "state/AppModel.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QTimer>

namespace nbr::HealthExport {

namespace {

QString csvField(const QString &text)
{
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r'))
        return text;
    QString quoted = text;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QString number(const std::optional<double> &value)
{
    return value ? QString::number(*value, 'g', QLocale::FloatingPointShortest) : QString();
}

QString row(const QStringList &cells)
{
    QStringList fields;
    for (const auto &cell : cells)
        fields.append(csvField(cell));
    return fields.join(u',') + QStringLiteral("\r\n");
}

void insert(QJsonObject &object, const QString &key, const std::optional<double> &value)
{
    if (value)
        object.insert(key, *value);
}

QString isoTime(const QDateTime &date)
{
    return date.toUTC().toString(Qt::ISODate);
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
    text += row({QStringLiteral("service"), QStringLiteral("objective"), QStringLiteral("goal"),
        QStringLiteral("period"), QStringLiteral("compliance"), QStringLiteral("budget remaining"),
        QStringLiteral("burn rate 1h"), QStringLiteral("burn rate 6h"), QStringLiteral("state")});
    for (const auto &o : health.objectives) {
        text += row({o.service.displayName, o.objective.displayName, number(o.objective.goal), o.objective.periodText(),
            number(o.numbers.compliance), number(o.numbers.budgetRemaining), number(o.numbers.burnRate1h),
            number(o.numbers.burnRate6h), title(o.state())});
    }
    text += QStringLiteral("\r\n# uptime checks\r\n");
    text += row({QStringLiteral("check"), QStringLiteral("resource"), QStringLiteral("location"),
        QStringLiteral("state"), QStringLiteral("passed over range"), QStringLiteral("latest passed"),
        QStringLiteral("latency (ms)"), QStringLiteral("mean latency (ms)")});
    eachCell(health.uptime, [&](const UptimeCheck &check, const QString &location, const UptimeCell &cell) {
        text += row({check.displayName, check.resource, location, title(cell.state), number(cell.passedOverRange),
            number(cell.latestPassed), number(cell.latencyMs), number(cell.meanLatencyMs)});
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
            QJsonObject{{QStringLiteral("start"), isoTime(uptimeWindow.start)},
                {QStringLiteral("end"), isoTime(uptimeWindow.end)}}},
        {QStringLiteral("notes"), QJsonArray::fromStringList(problems(health))}};
    if (health.readAt)
        document.insert(QStringLiteral("readAt"), isoTime(*health.readAt));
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
    const auto done = [&] { return model.isSettled(project) && !model.isReading(project); };
    if (!done()) {
        QEventLoop loop;
        QObject::connect(&model, &ServiceHealthModel::changed, &loop, [&] {
            if (done())
                loop.quit();
        });
        QTimer::singleShot(limitMSecs, &loop, &QEventLoop::quit);
        loop.exec();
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
