#include "export/PanelExport.h"

#include "loading/EventWait.h"
#include "loading/PanelLoad.h"
#include "loading/ResourceLoads.h"
#include "state/AppModel.h"
#include "templates/Templates.h"
#include "values/SeriesExport.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace nbr::PanelExport {

Result run(AppModel &model, const QString &resourceID, const std::optional<QString> &panelID, Format format,
    std::chrono::milliseconds limit)
{
    Result result;
    const QString project = resourceID.section(u'/', 0, 0);
    const ProjectsModel &projects = *model.projects();
    model.start();
    {
        EventWait discovered(limit);
        discovered.watch(&projects, &ProjectsModel::discoveringChanged);
        discovered.until([&] { return !projects.discovering().contains(project); });
    }
    const auto resource = projects.resource(resourceID);
    if (!resource) {
        result.problems.append(projects.whyNotFound(resourceID));
        result.exitCode = 1;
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
        result.problems.append(QStringLiteral("no panel ") + panelID.value_or(QString()) + QStringLiteral(" for ")
            + resourceID + QStringLiteral(" (") + known.join(QStringLiteral(", ")) + u')');
        result.exitCode = 1;
        return result;
    }
    ResourceLoads loads(model.time(), model.projects(), *resource, chosen);
    loads.setAllActive(true);
    {
        EventWait settled(limit);
        settled.watch(&loads, &ResourceLoads::changed);
        settled.until([&] { return loads.isSettled(); });
    }
    result.problems = loads.problems();

    QJsonArray panels;
    for (const auto *load : loads.loads()) {
        if (!load->isSettled() || load->error())
            continue;
        const QList<Series> series = load->series() + load->past();
        if (format == Format::csv) {
            if (loads.loads().size() > 1)
                result.output += (result.output.isEmpty() ? QString() : QStringLiteral("\r\n")) + QStringLiteral("# ")
                    + load->panel().id + QStringLiteral(": ") + load->panel().title + QStringLiteral("\r\n");
            result.output += SeriesExport::csv(series, load->panel().unit);
        } else {
            // The window the data was read for, which the model's may have slid past meanwhile.
            panels.append(SeriesExport::json(load->panel(), series, load->lastFetch()->window));
        }
    }
    if (format == Format::json) {
        result.output = QString::fromUtf8(
            QJsonDocument(QJsonObject{{QStringLiteral("resource"), resourceID}, {QStringLiteral("panels"), panels}})
                .toJson(QJsonDocument::Indented));
    }
    result.exitCode = result.problems.isEmpty() ? 0 : 1;
    return result;
}

} // namespace nbr::PanelExport
