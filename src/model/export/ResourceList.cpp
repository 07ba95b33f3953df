#include "export/ResourceList.h"

#include "export/RunOutcome.h"
#include "loading/EventWait.h"
#include "state/AppModel.h"
#include "templates/Templates.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace nbr::ResourceList {

namespace {
QStringList panelIDs(const Resource &resource)
{
    QStringList ids;
    for (const auto &panel : Templates::panels(resource))
        ids.append(panel.id);
    return ids;
}
} // namespace

Result run(AppModel &model, Format format, std::chrono::milliseconds limit)
{
    const ProjectsModel &projects = *model.projects();
    model.start();
    const auto known = [&projects](const QString &project) {
        return projects.resources().contains(project) || !projects.discovering().contains(project);
    };
    {
        EventWait listed(limit);
        listed.watch(&projects, &ProjectsModel::discoveringChanged);
        listed.watch(&projects, &ProjectsModel::resourcesChanged);
        listed.until([&] {
            return std::all_of(projects.workspace().projects.cbegin(), projects.workspace().projects.cend(),
                [&](const ProjectEntry &entry) { return known(entry.projectID); });
        });
    }

    Result result;
    RunOutcome outcome;
    QString text;
    QJsonArray list;
    for (const auto &entry : projects.workspace().projects) {
        const QString &id = entry.projectID;
        const QString account = entry.account.value_or(QString());
        QJsonObject json{{QStringLiteral("project"), id}};
        if (entry.account)
            json.insert(QStringLiteral("account"), account);
        const QString heading = id + (entry.account ? QStringLiteral(" (") + account + u')' : QString());
        const auto resources = projects.resources().constFind(id);
        if (resources == projects.resources().cend()) {
            const bool stillLooking = projects.discovering().contains(id);
            const QString why = stillLooking ? QStringLiteral("its discovery did not end in time")
                                             : projects.discoveryErrors().value(id);
            outcome.failed(stillLooking || projects.isDiscoveryErrorTransient(id));
            result.problems.append(QStringLiteral("could not list ") + id + QStringLiteral(": ") + why);
            text += heading + QStringLiteral(": not listed: ") + why + u'\n';
            json.insert(QStringLiteral("error"), why);
            list.append(json);
            continue;
        }
        outcome.read();
        // Still being discovered: what the last session kept is what is listed.
        const bool kept = projects.discovering().contains(id);
        const QString from = kept ? QStringLiteral("kept session") : QStringLiteral("discovery");
        text += heading + QStringLiteral(": ") + QString::number(resources->size())
            + (resources->size() == 1 ? QStringLiteral(" resource") : QStringLiteral(" resources"))
            + (kept ? QStringLiteral(", as the last session found them") : QString()) + u'\n';
        QJsonArray items;
        for (const auto &resource : *resources) {
            const QStringList panels = panelIDs(resource);
            text += QStringLiteral("  ") + resource.id() + QStringLiteral(": ") + panels.join(u' ') + u'\n';
            items.append(QJsonObject{{QStringLiteral("id"), resource.id()},
                {QStringLiteral("kind"), rawValue(resource.kind)}, {QStringLiteral("name"), resource.name},
                {QStringLiteral("panels"), QJsonArray::fromStringList(panels)}});
        }
        json.insert(QStringLiteral("resourcesFrom"), from);
        json.insert(QStringLiteral("resources"), items);
        list.append(json);
    }
    if (format == Format::json)
        result.output = QString::fromUtf8(
            QJsonDocument(QJsonObject{{QStringLiteral("projects"), list}}).toJson(QJsonDocument::Indented));
    else
        result.output = text;
    result.exitCode = outcome.exitCode();
    return result;
}

} // namespace nbr::ResourceList
