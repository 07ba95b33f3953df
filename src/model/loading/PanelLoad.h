#pragma once

#include "sources/Cancellation.h"
#include "templates/QueryModel.h"
#include "values/Comparison.h"
#include "values/Resource.h"
#include "values/Series.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

namespace nbr {

class SourceProvider;
class TimeRangeModel;

// What one card shows, and how it gets it: the panel's series for the model's current window,
// loaded once per load key. A load whose key was superseded (or whose owner went away) is
// cancelled and never applied. Cards observe it; the snapshot and export modes wait on it.
class PanelLoad : public QObject
{
    Q_OBJECT
public:
    // Reads through whatever source `sources` names for the resource's project when a load starts,
    // over `time`'s window.
    PanelLoad(TimeRangeModel *time, SourceProvider *sources, Resource resource, PanelTemplate panel,
        QObject *parent = nullptr);
    ~PanelLoad() override;

    // Loads only while active (its card is on screen), and again whenever the key moves.
    void setActive(bool active);
    bool isActive() const { return m_active; }

    const Resource &resource() const { return m_resource; }
    const PanelTemplate &panel() const { return m_panel; }
    // What is asked, whatever the time: resource, panel, the sliding length or the fixed range, and the
    // comparison. A load for another query is cancelled at once.
    QString query() const;
    // Resource, panel, the window's ends in whole ticks and the comparison: the window slides
    // every tick, and a load is due only when an end has moved by one.
    QString key() const;

    bool isLoading() const { return m_loading; }
    const QList<Series> &series() const { return m_series; }
    // With a comparison: the same panel over the past window, moved forward onto the current
    // window's instants and named as past ("p95 · a week ago"). Empty without one.
    const QList<Series> &past() const { return m_past; }
    // Why the past window could not be read, if it could not; the current one still shows.
    const std::optional<QString> &pastError() const { return m_pastError; }

    // What the last applied load asked and got, for whoever wants to see the query.
    struct Fetch {
        TimeWindow window;
        Comparison comparison = Comparison::none;
        qint64 milliseconds = 0;
        // Pages read per series query, by name (empty for generated data).
        QHash<QString, int> pages;
        bool generated = false;
    };
    const std::optional<Fetch> &lastFetch() const { return m_lastFetch; }
    const std::optional<QString> &error() const { return m_error; }
    bool hasPoints() const;
    int loadsStarted() const { return m_loadsStarted; }
    // Whether a load has started and ended (with data or an error).
    bool isSettled() const { return m_loadsStarted > 0 && !m_loading; }

Q_SIGNALS:
    // Loading, series or error changed.
    void changed();
    // A load ended, applied or failed.
    void finished();
    // A load's task is over, whether its outcome was applied or dropped (superseded, cancelled):
    // after it, nothing that load asked for can change what is shown.
    void ended();

private:
    void reloadIfKeyChanged();
    QCoro::Task<void> run(CancelToken cancel);

    QPointer<TimeRangeModel> m_time;
    QPointer<SourceProvider> m_sources;
    const Resource m_resource;
    const PanelTemplate m_panel;
    QList<Series> m_series;
    QList<Series> m_past;
    std::optional<QString> m_pastError;
    std::optional<Fetch> m_lastFetch;
    std::optional<QString> m_error;
    bool m_loading = true;
    bool m_active = false;
    QString m_loadedKey;
    QString m_loadedQuery;
    // A load was sent and neither answered nor was cancelled.
    bool m_inFlight = false;
    CancelToken m_running;
    int m_loadsStarted = 0;
};

} // namespace nbr
