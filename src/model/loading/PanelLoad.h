#pragma once

#include "sources/Cancellation.h"
#include "templates/QueryModel.h"
#include "values/Comparison.h"
#include "values/Resource.h"
#include "values/Series.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

namespace nbr {

class MetricsSource;
struct FetchNotes;
class SourceProvider;
class TimeRangeModel;

// What one card shows, and how it gets it: the panel's series for the model's current window,
// loaded once per load key. A load whose key was superseded (or whose owner went away) is
// cancelled and never applied. Cards observe it; the snapshot and export modes wait on it.
class PanelLoad : public QObject
{
    Q_OBJECT
public:
    // Reads a chart's series over a window through the project's source, in the order of its
    // panel's series, writing to `notes` what it did.
    using Reader = std::function<QCoro::Task<QList<Series>>(std::shared_ptr<MetricsSource> source, TimeWindow window,
        CancelToken cancel, std::shared_ptr<FetchNotes> notes)>;

    // A chart that is not one of a resource's panels (a service-level objective's budget, an
    // uptime check's latency), described as a panel so that a card, its menu and its query window
    // treat it as any other.
    struct Chart {
        PanelTemplate panel;
        // Whose source reads it.
        QString project;
        // What it shows, unique among the charts of one panel ID: it stands for the resource in
        // the load's key.
        QString subject;
        // What it is called where a file of it is named ("Checkout requests succeed").
        QString name;
        Reader read;
        // What each series query asks Google, by series name, one line each ("Filter: …").
        QHash<QString, QStringList> queries;
        // Its page in the Google Cloud console, if it has one.
        std::optional<QUrl> console;
    };

    // Reads through whatever source `sources` names for the resource's project when a load starts,
    // over `time`'s window.
    PanelLoad(TimeRangeModel *time, SourceProvider *sources, Resource resource, PanelTemplate panel,
        QObject *parent = nullptr);
    // The same for a chart that is read its own way.
    PanelLoad(TimeRangeModel *time, SourceProvider *sources, Chart chart, QObject *parent = nullptr);
    ~PanelLoad() override;

    // Loads only while active (its card is on screen), and again whenever the key moves.
    void setActive(bool active);
    bool isActive() const { return m_active; }

    // The resource whose panel it shows; none for a chart.
    const std::optional<Resource> &resource() const { return m_resource; }
    // The chart it shows; none for a resource's panel.
    const std::optional<Chart> &chart() const { return m_chart; }
    const PanelTemplate &panel() const { return m_panel; }
    // The project whose source reads it.
    const QString &project() const { return m_project; }
    // What is asked, whatever the time: resource (or chart subject), panel, the sliding length or
    // the fixed range, and the comparison. A load for another query is cancelled at once.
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
    // Whether the error, or the past window's, may pass if asked again later (a time-out, a
    // server error, a quota), rather than being a refusal.
    bool isErrorTransient() const { return m_errorTransient; }
    bool isPastErrorTransient() const { return m_pastErrorTransient; }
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
    void followTime();
    void reloadIfKeyChanged();
    QCoro::Task<void> run(CancelToken cancel);

    QPointer<TimeRangeModel> m_time;
    QPointer<SourceProvider> m_sources;
    const std::optional<Resource> m_resource;
    const std::optional<Chart> m_chart;
    const PanelTemplate m_panel;
    const QString m_project;
    // The resource's ID, or the chart's subject.
    const QString m_subject;
    const Reader m_read;
    QList<Series> m_series;
    QList<Series> m_past;
    std::optional<QString> m_pastError;
    std::optional<Fetch> m_lastFetch;
    std::optional<QString> m_error;
    bool m_errorTransient = false;
    bool m_pastErrorTransient = false;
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
