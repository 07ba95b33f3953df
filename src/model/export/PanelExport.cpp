#include "export/PanelExport.h"

#include "loading/PanelLoad.h"
#include "state/AppModel.h"
#include "templates/Templates.h"
#include "values/SeriesExport.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>

#include <memory>

namespace nbr::PanelExport {

namespace {
// Runs the event loop until `done` holds (checked whenever `model` or a load says something)
// or the time is up.
void waitUntil(AppModel &model, const std::vector<std::unique_ptr<PanelLoad>> &loads, const std::function<bool()> &done,
    int limitMSecs)
{
    if (done())
        return;
    QEventLoop loop;
    const auto check = [&] {
        if (done())
            loop.quit();
    };
    QObject::connect(&model, &AppModel::discoveringChanged, &loop, check);
    for (const auto &load : loads)
        QObject::connect(load.get(), &PanelLoad::changed, &loop, check);
    QTimer::singleShot(limitMSecs, &loop, &QEventLoop::quit);
    loop.exec();
}
} // namespace

Result run(
    AppModel &model, const QString &resourceID, const std::optional<QString> &panelID, Format format, int limitMSecs)
{
    Result result;
    const QString project = resourceID.section(u'/', 0, 0);
    model.start();
    std::vector<std::unique_ptr<PanelLoad>> loads;
    waitUntil(
        model, loads, [&] { return !model.discovering().contains(project); }, limitMSecs);
    const auto resource = model.resource(resourceID);
    if (!resource) {
        QString line = QStringLiteral("no resource ") + resourceID;
        if (model.discoveryErrors().contains(project))
            line += QStringLiteral(": ") + model.discoveryErrors().value(project);
        else if (model.discovering().contains(project))
            line += QStringLiteral(": its project's discovery did not end in time");
        else if (!model.resources().contains(project))
            line += QStringLiteral(" (the project ") + project + QStringLiteral(" is not in the workspace)");
        result.problems.append(line);
        result.exitCode = 1;
        return result;
    }
    QStringList known;
    for (const auto &panel : Templates::panels(*resource)) {
        known.append(panel.id);
        if (!panelID || panel.id == *panelID)
            loads.push_back(std::make_unique<PanelLoad>(&model, *resource, panel));
    }
    if (loads.empty()) {
        result.problems.append(QStringLiteral("no panel ") + panelID.value_or(QString()) + QStringLiteral(" for ")
            + resourceID + QStringLiteral(" (") + known.join(QStringLiteral(", ")) + u')');
        result.exitCode = 1;
        return result;
    }
    for (const auto &load : loads)
        load->setActive(true);
    waitUntil(
        model, loads,
        [&] { return std::all_of(loads.cbegin(), loads.cend(), [](const auto &load) { return load->isSettled(); }); },
        limitMSecs);

    QJsonArray panels;
    for (const auto &load : loads) {
        if (!load->isSettled()) {
            result.problems.append(load->panel().title + QStringLiteral(": gave up waiting for the data"));
            continue;
        }
        if (load->error()) {
            result.problems.append(load->panel().title + QStringLiteral(": ") + *load->error());
            continue;
        }
        if (load->pastError())
            result.problems.append(load->panel().title + QStringLiteral(" (") + title(model.comparison()).toLower()
                + QStringLiteral("): ") + *load->pastError());
        const QList<Series> series = load->series() + load->past();
        if (format == Format::csv) {
            if (loads.size() > 1)
                result.output += (result.output.isEmpty() ? QString() : QStringLiteral("\r\n")) + QStringLiteral("# ")
                    + load->panel().id + QStringLiteral(": ") + load->panel().title + QStringLiteral("\r\n");
            result.output += SeriesExport::csv(series, load->panel().unit);
        } else {
            panels.append(SeriesExport::json(load->panel(), series, model.window()));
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
