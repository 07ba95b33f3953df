#pragma once

#include "health/HealthReader.h"
#include "health/ProjectHealth.h"
#include "sources/Cancellation.h"
#include "sources/MetricsSource.h"
#include "values/Clock.h"
#include "values/TimeWindow.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

namespace nbr {

// How often the service health of a project is read.
struct HealthSchedule {
    std::chrono::milliseconds interval = std::chrono::minutes(10);
    // After a refusal, that part of the project is asked again only every this many rounds.
    int refusedRounds = 6;
};

// The service health of every added project: its objectives with their budgets and burn rates,
// and its uptime checks by region. Reads each project every ten minutes (and the uptime numbers
// again when the range changes), one read per project at a time; a project whose read Google
// refuses (403) keeps one quiet note and that part is asked again only every hour.
//
// Inputs are plain: the clock, the source of a project (the one every card uses, so the billed-read
// rule, the account's token and the demo apply), the projects, and the charted window. Every read
// is cancelled when its project goes or the model is destroyed, and a cancelled read is never applied.
class ServiceHealthModel : public QObject
{
    Q_OBJECT
public:
    using SourceFor = std::function<std::shared_ptr<MetricsSource>(const QString &projectID)>;

    using Schedule = HealthSchedule;

    ServiceHealthModel(Clock clock, SourceFor sourceFor, Schedule schedule = {}, QObject *parent = nullptr);
    ~ServiceHealthModel() override;

    // The projects, in workspace order. Projects that are new are read at once (once started);
    // projects that went are cancelled and forgotten.
    void setProjects(const QStringList &projects);
    const QStringList &projects() const { return m_projects; }

    // The charted range: the uptime numbers are read over it. A different range (another length,
    // or an end moved by more than a round's interval, as a zoom does) reads them again at once;
    // the 30-second slide only moves the range the next round reads.
    void setWindow(const TimeWindow &window);
    const TimeWindow &window() const { return m_window; }

    // Reads every project now and then every interval; only the first call counts.
    void start();
    bool isStarted() const { return m_started; }
    // One round now: every project not already being read, minus the parts waiting after a refusal.
    void poll();

    // What the service-health page of a project shows (empty for an unknown project).
    ProjectHealth health(const QString &project) const;
    // A read of the project is on its way.
    bool isReading(const QString &project) const;
    // A read of the project has ended (with data or errors) since it was added.
    bool isSettled(const QString &project) const;
    // The sidebar's mark: a budget burning fast (or spent) or a failing check.
    bool needsAttention(const QString &project) const;

    const Schedule &schedule() const { return m_schedule; }

Q_SIGNALS:
    // The health, the reading flag or the note of this project changed.
    void changed(const QString &project);
    // The list of projects changed, if only in its order (after any `changed` of a project that went).
    void projectsChanged();

private:
    struct Entry {
        ProjectHealth health;
        CancelToken read;
        CancelToken uptimeRead;
        bool reading = false;
        bool uptimeReading = false;
        bool settled = false;
        // Rounds still to skip after a refusal, per part.
        int objectivesWait = 0;
        int uptimeWait = 0;
        // The range the matrix was last asked for.
        std::optional<TimeWindow> uptimeWindow;
    };

    void readProject(const QString &project, HealthReader::Parts parts);
    void readUptimeAgain(const QString &project);
    bool isNewRange(const std::optional<TimeWindow> &before) const;
    QCoro::Task<void> runRead(QString project, HealthReader::Parts parts, CancelToken cancel);
    QCoro::Task<void> runUptimeRead(QString project, CancelToken cancel);
    std::shared_ptr<MetricsSource> sourceOf(const QString &project) const;

    Clock m_clock;
    SourceFor m_sourceFor;
    Schedule m_schedule;
    QStringList m_projects;
    QHash<QString, Entry> m_entries;
    TimeWindow m_window;
    QTimer m_timer;
    bool m_started = false;
};

} // namespace nbr
