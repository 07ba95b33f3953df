#pragma once

#include "alerts/AlertRow.h"
#include "alerts/AlertSpans.h"
#include "sources/Cancellation.h"
#include "sources/MetricsSource.h"
#include "values/Clock.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

namespace nbr {

class AlertMutes;

// What is firing in every project added: Cloud Monitoring's open alerts, read every minute, with
// their policies' names, severities and documentation, merged newest first; the alerts that
// closed recently (read once when a project is added, so a restart learns what closed while the
// app was away, and kept as they close); where each belongs among the discovered resources.
//
// Reads per project: the open alerts every minute (one request while they fit on a page); the
// recently closed ones when the project is added and again when an alert leaves the open list
// (to learn when it closed); the policies at most every ten minutes, put off by a minute where
// that would make a third request in one poll. A project whose alerts this account may not read
// (Google answers 403, or 404 where the API is not offered) gets one quiet note and is asked
// again only every ten minutes. Nothing here touches the charts.
//
// Confined to the main thread; every read is cancelled when its project goes or the model does.
class AlertsModel : public QObject
{
    Q_OBJECT
public:
    using SourceFor = std::function<std::shared_ptr<MetricsSource>(const QString &projectID)>;

    static constexpr std::chrono::seconds pollInterval{60};
    static constexpr qint64 policyRefreshSeconds = 600;
    static constexpr qint64 notReadableRetrySeconds = 600;
    // Closed alerts are kept for the longest chart range.
    static constexpr qint64 closedKeptSeconds = 30 * 86400;
    static const QString notReadableText; // "Alerts are not readable with this account: "

    AlertsModel(Clock clock, SourceFor sourceFor, QObject *parent = nullptr);
    ~AlertsModel() override;

    // The projects added, in workspace order; a project new here is read at once (once started),
    // a project gone is forgotten and its read cancelled.
    void setProjects(const QStringList &projects);
    const QStringList &projects() const { return m_projects; }
    // Each project's discovered resources, which alerts are matched to.
    void setResources(const QHash<QString, QList<Resource>> &resources);
    // The user's mutes: muted rows are marked, and until-resolved mutes end as their alerts close.
    void setMutes(AlertMutes *mutes);

    // Reads every project now and then at every interval.
    void start(std::chrono::milliseconds interval = pollInterval);
    void stop();
    bool isStarted() const { return m_timer.isActive(); }
    // One step of the schedule: reads each project that is due and not being read already.
    void poll();
    bool isReading() const;
    bool isReading(const QString &project) const;
    // Whether the project's open alerts have been read at least once.
    bool hasRead(const QString &project) const;

    QDateTime now() const { return m_clock.now(); }

    // Every project's open alerts, newest first.
    const QList<AlertRow> &openAlerts() const { return m_open; }
    // The alerts known to have closed in the last 30 days, most recently closed first.
    const QList<AlertRow> &closedAlerts() const { return m_closed; }
    // The open alerts whose severity, policy, resource, project or condition holds every word.
    QList<AlertRow> filtered(const QString &text) const;
    int openCount() const { return int(m_open.size()); }
    const QSet<QString> &projectsWithOpenAlerts() const { return m_projectsWithOpen; }
    // Resource IDs.
    const QSet<QString> &resourcesWithOpenAlerts() const { return m_resourcesWithOpen; }
    // An alert open or recently closed, by its name.
    std::optional<AlertRow> alert(const QString &name) const;
    bool isMuted(const AlertRow &row) const;
    // What a chart of the resource shades over the window (see AlertSpans::spans).
    QList<AlertSpan> spans(
        const QString &resourceID, const TimeWindow &window, const QStringList &panelMetrics = {}) const;

    // Per project: "Alerts are not readable with this account: " and Google's message.
    const QHash<QString, QString> &notes() const { return m_notes; }
    // Per project: why the last read of its open alerts failed otherwise (the last good list stays).
    const QHash<QString, QString> &errors() const { return m_errors; }
    // Whether the project's error is one that may pass by itself (no answer in time, 429, 5xx, no
    // connection), not a refusal.
    bool isErrorTransient(const QString &project) const { return m_transientErrors.contains(project); }

Q_SIGNALS:
    // Open or closed alerts, their policies or their places changed.
    void alertsChanged();
    void notesChanged();
    void errorsChanged();
    // A read of the project ended, whatever its outcome.
    void projectRead(const QString &project);

private:
    struct ProjectState {
        QList<Alert> open;
        QHash<QString, Alert> closed;
        QList<AlertPolicy> policies;
        std::optional<QDateTime> policiesAsked;
        std::optional<QDateTime> retryAt;
        bool closedRead = false;
        bool read = false;
        bool reading = false;
        CancelToken cancel;
        quint64 generation = 0;
    };
    enum class Step { open, closed, policies };

    void startRead(const QString &project);
    QCoro::Task<void> read(QString project, quint64 generation, CancelToken cancel);
    // The state of the project if the read of this generation is still wanted.
    ProjectState *current(const QString &project, quint64 generation);
    void applyOpen(const QString &project, QList<Alert> open);
    void applyClosed(const QString &project, const QList<Alert> &closed);
    void setNotReadable(const QString &project, const QString &message);
    void setNote(const QString &project, const std::optional<QString> &note);
    void setError(const QString &project, const std::optional<QString> &error, bool transient = false);
    void rebuild();

    Clock m_clock;
    SourceFor m_sourceFor;
    QStringList m_projects;
    QHash<QString, QList<Resource>> m_resources;
    QHash<QString, ProjectState> m_state;
    QPointer<AlertMutes> m_mutes;
    QTimer m_timer;
    quint64 m_generations = 0;

    QList<AlertRow> m_open;
    QList<AlertRow> m_closed;
    QSet<QString> m_projectsWithOpen;
    QSet<QString> m_resourcesWithOpen;
    QHash<QString, QString> m_notes;
    QHash<QString, QString> m_errors;
    QSet<QString> m_transientErrors;
    // What was logged for a project's side reads (closed alerts, policies), so a failure that
    // repeats every ten minutes is logged once.
    QHash<QString, QString> m_sideFailures;
};

} // namespace nbr
