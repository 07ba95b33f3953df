#include "state/OnCallModels.h"

#include "alerts/AlertMutes.h"
#include "alerts/AlertsModel.h"
#include "health/ServiceHealthModel.h"
#include "overview/OverviewModel.h"
#include "state/ProjectsModel.h"
#include "state/TimeRangeModel.h"

namespace nbr {

OnCallModels::OnCallModels(ProjectsModel *projects, TimeRangeModel *time, const Clock &clock,
    std::shared_ptr<QSettings> settings, QObject *parent)
    : QObject(parent)
    , m_projects(projects)
    , m_time(time)
{
    // Every read goes through the project's source: its account, its billing rule, or the demo.
    const auto sourceFor = [projects](const QString &projectID) { return projects->source(projectID); };
    m_mutes = new AlertMutes(settings, clock, this);
    m_alerts = new AlertsModel(clock, sourceFor, this);
    m_alerts->setMutes(m_mutes);
    m_overview = new OverviewModel(clock, sourceFor, settings, this);
    m_health = new ServiceHealthModel(clock, sourceFor, {}, this);

    connect(projects, &ProjectsModel::workspaceChanged, this, &OnCallModels::followProjects);
    connect(projects, &ProjectsModel::resourcesChanged, this, &OnCallModels::followResources);
    for (auto signal : {&TimeRangeModel::nowChanged, &TimeRangeModel::presetChanged, &TimeRangeModel::rangeChanged})
        connect(time, signal, this, &OnCallModels::followWindow);
    // An open alert makes its resource unusual in the overview, whatever its numbers say.
    connect(m_alerts, &AlertsModel::alertsChanged, this,
        [this] { m_overview->setOpenAlerts(m_alerts->resourcesWithOpenAlerts()); });
    followProjects();
    followResources();
    followWindow();
}

OnCallModels::~OnCallModels() = default;

void OnCallModels::start(std::optional<std::chrono::milliseconds> alertInterval)
{
    if (m_started)
        return;
    m_started = true;
    if (alertInterval)
        m_alerts->start(*alertInterval);
    else
        m_alerts->start();
    m_health->start();
}

void OnCallModels::followProjects()
{
    QStringList ids;
    for (const auto &entry : m_projects->workspace().projects)
        ids.append(entry.projectID);
    if (ids == m_alerts->projects())
        return;
    m_alerts->setProjects(ids);
    m_overview->setProjects(ids);
    m_health->setProjects(ids);
    followResources();
}

void OnCallModels::followResources()
{
    const auto &resources = m_projects->resources();
    m_alerts->setResources(resources);
    for (auto it = resources.cbegin(); it != resources.cend(); ++it)
        m_overview->setResources(it.key(), it.value());
}

void OnCallModels::followWindow()
{
    const auto window = m_time->window();
    m_overview->setWindow(window);
    m_health->setWindow(window);
}

} // namespace nbr
