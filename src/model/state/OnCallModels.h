#pragma once

#include <QObject>
#include <QSettings>

#include <chrono>
#include <memory>
#include <optional>

namespace nbr {

class AlertMutes;
class AlertsModel;
class Clock;
class OverviewModel;
class ProjectsModel;
class ServiceHealthModel;
class TimeRangeModel;

// What tells the engineer on call what is wrong, across every project: the open alerts (with the
// user's mutes), the overview of every resource's headline numbers, and the service health. Each
// follows the projects (which are added, what discovery found) and the time range; this object
// keeps them in step, and nothing is read until start() (or, for the overview, until its page is
// shown).
class OnCallModels : public QObject
{
    Q_OBJECT
public:
    OnCallModels(ProjectsModel *projects, TimeRangeModel *time, const Clock &clock, std::shared_ptr<QSettings> settings,
        QObject *parent = nullptr);
    ~OnCallModels() override;

    AlertsModel *alerts() const { return m_alerts; }
    AlertMutes *mutes() const { return m_mutes; }
    OverviewModel *overview() const { return m_overview; }
    ServiceHealthModel *health() const { return m_health; }

    // Starts reading alerts and service health on their schedules; only the first call counts.
    // The alerts are read every `alertInterval` when given (see AlertPolling), else every minute.
    void start(std::optional<std::chrono::milliseconds> alertInterval = std::nullopt);

private:
    void followProjects();
    void followResources();
    void followWindow();

    ProjectsModel *m_projects;
    TimeRangeModel *m_time;
    AlertMutes *m_mutes;
    AlertsModel *m_alerts;
    OverviewModel *m_overview;
    ServiceHealthModel *m_health;
    bool m_started = false;
};

} // namespace nbr
