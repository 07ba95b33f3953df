#include "export/OverviewExport.h"

#include "loading/EventWait.h"
#include "overview/Headline.h"
#include "overview/OverviewModel.h"
#include "overview/OverviewTable.h"
#include "overview/OverviewTexts.h"
#include "state/AppModel.h"
#include "values/Csv.h"
#include "values/Instant.h"
#include "values/SeriesExport.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace nbr::OverviewExport {

namespace {

QJsonValue jsonNumber(const std::optional<double> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Undefined);
}

void insertPresent(QJsonObject &object, const QString &key, const QJsonValue &value)
{
    if (!value.isUndefined())
        object.insert(key, value);
}

} // namespace

QString csv(const OverviewTable &table)
{
    QString text = QStringLiteral("project,kind,resource,detail,metric,unit,time (UTC),now,day before,change (%),"
                                  "status\r\n");
    for (const OverviewRow *row : table.rowsInOrder()) {
        if (row->isGroup())
            continue;
        const auto &headlines = Headlines::of(row->kind);
        for (int h = 0; h < headlines.size(); ++h) {
            const OverviewCell *cell = h < row->cells.size() ? &row->cells[h] : nullptr;
            text += Csv::row(
                {row->project, rawValue(row->kind), row->resource.name, row->resource.detail().value_or(QString()),
                    headlines[h].title(), SeriesExport::unitText(headlines[h].unit),
                    cell && cell->now ? Instant::isoText(cell->now->date) : QString(),
                    Csv::number(cell && cell->now ? std::optional(cell->now->value) : std::nullopt),
                    Csv::number(cell ? cell->dayBefore : std::nullopt), Csv::number(cell ? cell->change : std::nullopt),
                    Unusual::statusText(
                        row->alert ? Unusual::Reason::alert : (cell ? cell->verdict.reason : Unusual::Reason::none))});
        }
    }
    return text;
}

QJsonObject json(const OverviewTable &table, const std::optional<TimeWindow> &window)
{
    QJsonArray kinds;
    QJsonObject kind;
    QJsonArray resources;
    const auto flush = [&] {
        if (kind.isEmpty())
            return;
        kind.insert(QStringLiteral("resources"), resources);
        kinds.append(kind);
        kind = {};
        resources = {};
    };
    for (const OverviewRow *row : table.rowsInOrder()) {
        if (row->isGroup()) {
            flush();
            kind = {{QStringLiteral("project"), row->project}, {QStringLiteral("kind"), rawValue(row->kind)}};
            if (row->error)
                kind.insert(QStringLiteral("error"), *row->error);
            if (row->dayBeforeError)
                kind.insert(QStringLiteral("dayBeforeError"), *row->dayBeforeError);
            continue;
        }
        const auto &headlines = Headlines::of(row->kind);
        QJsonArray values;
        for (int h = 0; h < headlines.size(); ++h) {
            QJsonObject one{{QStringLiteral("metric"), headlines[h].title()},
                {QStringLiteral("unit"), rawValue(headlines[h].unit)}};
            if (h < row->cells.size()) {
                const OverviewCell &cell = row->cells[h];
                if (cell.now) {
                    one.insert(QStringLiteral("time"), Instant::isoText(cell.now->date));
                    one.insert(QStringLiteral("now"), cell.now->value);
                }
                insertPresent(one, QStringLiteral("dayBefore"), jsonNumber(cell.dayBefore));
                insertPresent(one, QStringLiteral("changePercent"), jsonNumber(cell.change));
                QJsonArray points;
                for (const auto &point : cell.sparkline)
                    points.append(QJsonObject{
                        {QStringLiteral("time"),
                            Instant::isoText(QDateTime::fromMSecsSinceEpoch(qint64(point.x() * 1000), Qt::UTC))},
                        {QStringLiteral("value"), point.y()}});
                one.insert(QStringLiteral("points"), points);
            }
            values.append(one);
        }
        QJsonObject resource{{QStringLiteral("id"), row->resource.id()}, {QStringLiteral("name"), row->resource.name},
            {QStringLiteral("status"), Unusual::statusText(row->verdict.reason)},
            {QStringLiteral("unusual"), row->verdict.isUnusual()}, {QStringLiteral("alert"), row->alert},
            {QStringLiteral("headlines"), values}};
        if (const auto detail = row->resource.detail())
            resource.insert(QStringLiteral("detail"), *detail);
        resources.append(resource);
    }
    flush();
    QJsonObject document{{QStringLiteral("thresholdPercent"), table.thresholdPercent()},
        {QStringLiteral("projects"), QJsonArray::fromStringList(table.projects())}, {QStringLiteral("kinds"), kinds}};
    if (window)
        document.insert(QStringLiteral("window"),
            QJsonObject{{QStringLiteral("start"), Instant::isoText(window->start)},
                {QStringLiteral("end"), Instant::isoText(window->end)},
                {QStringLiteral("alignmentSeconds"), window->alignmentSeconds()}});
    return document;
}

PanelExport::Result run(
    AppModel &model, const QStringList &projects, PanelExport::Format format, std::chrono::milliseconds limit)
{
    PanelExport::Result result;
    model.start();
    const ProjectsModel &known = *model.projects();
    {
        EventWait discovered(limit);
        discovered.watch(&known, &ProjectsModel::discoveringChanged);
        discovered.until([&] {
            return std::none_of(projects.cbegin(), projects.cend(),
                [&](const QString &project) { return known.discovering().contains(project); });
        });
    }
    QStringList listed;
    for (const auto &project : projects) {
        if (known.discoveryErrors().contains(project))
            result.problems.append(QStringLiteral("no resources of ") + project + QStringLiteral(": ")
                + known.discoveryErrors().value(project));
        else if (known.discovering().contains(project))
            result.problems.append(
                QStringLiteral("no resources of ") + project + QStringLiteral(": its discovery did not end in time"));
        else if (!known.resources().contains(project))
            result.problems.append(
                QStringLiteral("the project ") + project + QStringLiteral(" is not in the workspace"));
        else
            listed.append(project);
    }

    OverviewModel overview(
        model.clock(), [&model](const QString &project) { return model.projects()->source(project); });
    overview.setProjects(listed);
    for (const auto &project : std::as_const(listed))
        overview.setResources(project, known.resources().value(project));
    overview.setWindow(model.time()->window());
    overview.setActive(true);
    {
        EventWait loaded(limit);
        loaded.watch(&overview, &OverviewModel::loadingChanged);
        loaded.until([&] { return !overview.isLoading(); });
    }

    const OverviewTable &table = *overview.table();
    for (const OverviewRow *row : table.rowsInOrder()) {
        if (!row->isGroup())
            continue;
        const QString where = row->project + u' ' + pluralName(row->kind);
        if (row->loading)
            result.problems.append(where + QStringLiteral(": gave up waiting for the data"));
        else if (row->error)
            result.problems.append(where + QStringLiteral(": ") + *row->error);
        else if (row->dayBeforeError)
            result.problems.append(where + QStringLiteral(" (the day before): ") + *row->dayBeforeError);
    }
    result.output = format == PanelExport::Format::csv
        ? csv(table)
        : QString::fromUtf8(QJsonDocument(json(table, overview.window())).toJson(QJsonDocument::Indented));
    result.exitCode = result.problems.isEmpty() ? 0 : 1;
    return result;
}

} // namespace nbr::OverviewExport
