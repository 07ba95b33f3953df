#include "export/PanelExport.h"

#include "loading/EventWait.h"
#include "loading/PanelLoad.h"
#include "loading/ResourceLoads.h"
#include "state/AppModel.h"
#include "templates/Templates.h"
#include "values/NearMatches.h"
#include "values/SeriesExport.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace nbr::PanelExport {

namespace {
QString notRead(const QString &what, const QString &reason)
{
    return QStringLiteral("# ") + what + QStringLiteral(": not read: ") + reason + QStringLiteral("\r\n");
}
} // namespace

Result run(
    AppModel &model, const QString &resourceID, const std::optional<QString> &panelID, Format format, Options options)
{
    Result result;
    const QString project = resourceID.section(u'/', 0, 0);
    const ProjectsModel &projects = *model.projects();
    model.start();
    {
        // What the last session kept is there at once: its discovery is not waited for.
        EventWait known(options.limit);
        known.watch(&projects, &ProjectsModel::discoveringChanged);
        known.watch(&projects, &ProjectsModel::resourcesChanged);
        known.until([&] { return projects.resource(resourceID) || !projects.discovering().contains(project); });
    }
    const auto resource = projects.resource(resourceID);
    if (!resource) {
        result.problems.append(projects.whyNotFound(resourceID));
        const bool transient = projects.discovering().contains(project) || projects.isDiscoveryErrorTransient(project);
        result.exitCode = int(transient ? ExitStatus::transient : ExitStatus::refused);
        return result;
    }
    QStringList known;
    QList<PanelTemplate> chosen;
    for (const auto &panel : Templates::panels(*resource)) {
        known.append(panel.id);
        if (!panelID || panel.id == *panelID)
            chosen.append(panel);
    }
    if (chosen.isEmpty()) {
        const QStringList near = NearMatches::find(panelID.value_or(QString()), known);
        result.problems.append(QStringLiteral("no panel ") + panelID.value_or(QString()) + QStringLiteral(" for ")
            + resourceID + QStringLiteral(" (") + (near.isEmpty() ? known : near).join(QStringLiteral(", ")) + u')');
        result.exitCode = int(ExitStatus::refused);
        return result;
    }
    ResourceLoads loads(model.time(), model.projects(), *resource, chosen);
    loads.setAllActive(true);
    {
        EventWait settled(options.limit);
        settled.watch(&loads, &ResourceLoads::changed);
        settled.until([&] { return loads.isSettled(); });
    }
    const auto gaps = loads.gaps();
    for (const auto &gap : gaps)
        result.problems.append(gap.line());
    const auto gapOf = [&gaps](const PanelLoad *load) -> const ResourceLoads::Gap * {
        for (const auto &gap : gaps) {
            if (gap.load == load)
                return &gap;
        }
        return nullptr;
    };

    RunOutcome outcome;
    QJsonArray panels;
    const bool several = loads.loads().size() > 1;
    for (const auto *load : loads.loads()) {
        const auto *gap = gapOf(load);
        const QString &id = load->panel().id;
        const bool read = !gap || gap->pastOnly;
        if (!gap)
            outcome.read();
        else if (gap->pastOnly)
            outcome.partlyRead(gap->transient);
        else
            outcome.failed(gap->transient);
        if (format == Format::csv) {
            if (!result.output.isEmpty())
                result.output += QStringLiteral("\r\n");
            if (!read) {
                result.output += notRead(id, gap->reason);
                continue;
            }
            if (several)
                result.output
                    += QStringLiteral("# ") + id + QStringLiteral(": ") + load->panel().title + QStringLiteral("\r\n");
            result.output += SeriesExport::csv(load->series() + load->past(), load->panel().unit, options.zone);
            if (gap)
                result.output += notRead(
                    id + QStringLiteral(" (") + title(load->lastFetch()->comparison).toLower() + u')', gap->reason);
            continue;
        }
        if (!read) {
            panels.append(QJsonObject{{QStringLiteral("panel"), id}, {QStringLiteral("title"), load->panel().title},
                {QStringLiteral("error"), gap->reason}});
            continue;
        }
        // The window the data was read for.
        QJsonObject entry = SeriesExport::json(load->panel(), load->series() + load->past(), load->lastFetch()->window);
        if (gap)
            entry.insert(QStringLiteral("comparisonError"), gap->reason);
        panels.append(entry);
    }
    if (format == Format::json) {
        result.output = QString::fromUtf8(
            QJsonDocument(QJsonObject{{QStringLiteral("resource"), resourceID}, {QStringLiteral("panels"), panels}})
                .toJson(QJsonDocument::Indented));
    }
    result.exitCode = outcome.exitCode();
    return result;
}

} // namespace nbr::PanelExport
