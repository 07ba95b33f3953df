#pragma once

#include "sources/MetricsSource.h"
#include "values/Clock.h"
#include "values/Resource.h"
#include "values/TimeWindow.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QSettings>

#include <functional>
#include <memory>
#include <optional>

namespace nbr {

class OverviewFilter;
class OverviewTable;

// Every resource of the chosen projects at a glance: for each kind of each project one batched
// read per headline (KindReading), the rows filled in as kinds answer, again whenever the window
// slides. It only reads while active (the overview is on screen, or an export waits for it).
//
// Inputs are plain, so whoever holds projects, resources, time and alerts wires it in a few
// lines: the projects in workspace order, each project's discovered resources, the window, the
// open alerts. A kind still on its way when the window slides is left to answer (it is shown,
// and the next slide asks for the new window); one asked for another range, for a project that
// went away, or by a model that is being destroyed is cancelled and never shown.
class OverviewModel : public QObject
{
    Q_OBJECT
public:
    // The same function every card uses: the project's source with its account, billing and demo.
    using SourceFor = std::function<std::shared_ptr<MetricsSource>(const QString &projectID)>;

    // With settings, the user's threshold is kept there between runs.
    OverviewModel(
        Clock clock, SourceFor sourceFor, std::shared_ptr<QSettings> settings = {}, QObject *parent = nullptr);
    ~OverviewModel() override;

    // The rows, and the rows as a view shows them (filtered, grouped, sorted).
    // Whoever asks for the rows gets them up to date, also while the model is not active.
    OverviewTable *table() const
    {
        catchUp();
        return m_table;
    }
    OverviewFilter *filter() const
    {
        catchUp();
        return m_filter;
    }

    void setProjects(const QStringList &projects);
    const QStringList &projects() const { return m_projects; }
    void setResources(const QString &project, const QList<Resource> &resources);
    // A new window reads every kind again (the 30-second slide, a preset, a zoomed range).
    void setWindow(const TimeWindow &window);
    const std::optional<TimeWindow> &window() const { return m_window; }
    // Resources (by ID) with an open alert: they are unusual whatever their numbers say.
    void setOpenAlerts(const QSet<QString> &resourceIDs);
    // How far from the day before (in percent, either way) a headline must move to be unusual.
    double thresholdPercent() const;
    void setThresholdPercent(double percent);
    // How unusual is worked out, for a tooltip.
    QString explanation() const;
    // Pages one kind's request may read: it lists every resource of the kind at once.
    void setMaxPages(int pages) { m_maxPages = pages; }

    void setActive(bool active);
    bool isActive() const { return m_active; }
    // Reads every kind again now, for the same window (the Refresh command).
    void reload();

    // Whether any kind is on its way.
    bool isLoading() const { return m_inFlight > 0; }

    static const QString thresholdKey; // "overviewThresholdPercent"

Q_SIGNALS:
    void loadingChanged();
    // A kind of a project answered or failed; its rows show it.
    void kindAnswered(const QString &project, nbr::ResourceKind kind);
    // The last kind on its way answered.
    void settled();
    void thresholdChanged();

private:
    struct Job {
        CancelToken cancel;
        quint64 run = 0;
        bool inFlight = false;
        // The window it last asked for.
        std::optional<TimeWindow> window;
    };

    // Starts every kind not yet asked for the current window and not on its way for this range.
    void refresh();
    void start(const QString &project, ResourceKind kind);
    void cancel(const QString &jobKey);
    void finishJob(Job &job);
    QCoro::Task<void> read(QString project, ResourceKind kind, TimeWindow window, CancelToken cancel, quint64 run);

    Clock m_clock;
    SourceFor m_sourceFor;
    std::shared_ptr<QSettings> m_settings;
    OverviewTable *m_table;
    OverviewFilter *m_filter;
    QStringList m_projects;
    QHash<QString, QList<Resource>> m_resources;
    std::optional<TimeWindow> m_window;
    QHash<QString, Job> m_jobs;
    quint64 m_runs = 0;
    int m_inFlight = 0;
    int m_maxPages = 10;
    bool m_active = false;
    // Projects whose rows wait for the model to be active: a discovery arriving while nobody
    // looks at the overview must not cost a pass over every row of every project.
    mutable QSet<QString> m_rowsBehind;
    // Brings the rows of the projects behind up to what was discovered.
    void catchUp() const;
};

} // namespace nbr

Q_DECLARE_METATYPE(nbr::ResourceKind)
