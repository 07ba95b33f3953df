#include "loading/PanelLoad.h"

#include "ModelLogging.h"
#include "loading/SourceProvider.h"
#include "state/TimeRangeModel.h"
#include "values/Error.h"

#include <QElapsedTimer>

namespace nbr {

namespace {

// A resource's panel, read by the source's own fetch.
PanelLoad::Reader panelReader(const Resource &resource, const PanelTemplate &panel)
{
    return [resource, panel](std::shared_ptr<MetricsSource> source, TimeWindow window, CancelToken cancel,
               std::shared_ptr<FetchNotes> notes) { return source->fetch(panel, resource, window, cancel, notes); };
}

} // namespace

PanelLoad::PanelLoad(
    TimeRangeModel *time, SourceProvider *sources, Resource resource, PanelTemplate panel, QObject *parent)
    : QObject(parent)
    , m_time(time)
    , m_sources(sources)
    , m_resource(resource)
    , m_panel(panel)
    , m_project(resource.project)
    , m_subject(resource.id())
    , m_read(panelReader(resource, panel))
{
    followTime();
}

PanelLoad::PanelLoad(TimeRangeModel *time, SourceProvider *sources, Chart chart, QObject *parent)
    : QObject(parent)
    , m_time(time)
    , m_sources(sources)
    , m_chart(chart)
    , m_panel(chart.panel)
    , m_project(chart.project)
    , m_subject(chart.subject)
    , m_read(chart.read)
{
    followTime();
}

void PanelLoad::followTime()
{
    for (auto signal : {&TimeRangeModel::nowChanged, &TimeRangeModel::presetChanged, &TimeRangeModel::rangeChanged,
             &TimeRangeModel::comparisonChanged})
        connect(m_time, signal, this, &PanelLoad::reloadIfKeyChanged);
}

PanelLoad::~PanelLoad()
{
    m_running.cancel();
}

QString PanelLoad::query() const
{
    if (!m_time)
        return {};
    const auto range = m_time->range();
    QString span = QStringLiteral("preset ") + rawValue(m_time->preset());
    if (const auto last = m_time->lastSeconds())
        span = QStringLiteral("last ") + QString::number(*last);
    if (range)
        span = QStringLiteral("range ") + QString::number(range->start.toSecsSinceEpoch()) + u'-'
            + QString::number(range->end.toSecsSinceEpoch());
    return m_subject + u'|' + m_panel.id + u'|' + span + u'|' + rawValue(m_time->comparison());
}

QString PanelLoad::key() const
{
    if (!m_time)
        return {};
    const auto window = m_time->window();
    const qint64 tick = TimeRangeModel::tickInterval.count();
    return m_subject + u'|' + m_panel.id + u'|' + QString::number(window.start.toSecsSinceEpoch() / tick) + u'|'
        + QString::number(window.end.toSecsSinceEpoch() / tick) + u'|' + rawValue(m_time->comparison());
}

bool PanelLoad::hasPoints() const
{
    return std::any_of(
        m_series.cbegin(), m_series.cend(), [](const Series &series) { return !series.points.isEmpty(); });
}

void PanelLoad::setActive(bool active)
{
    m_active = active;
    reloadIfKeyChanged();
}

void PanelLoad::reloadIfKeyChanged()
{
    if (!m_active || !m_time || !m_sources)
        return;
    const QString current = key();
    if (current == m_loadedKey)
        return;
    // The window slid while an answer is still on its way: that answer is drawn when it comes,
    // and the slide after it asks for the new window. Cancelling it would throw away every answer
    // slower than the slide (a large project, a long range), and the card would never show one.
    if (m_inFlight && query() == m_loadedQuery)
        return;
    m_loadedKey = current;
    m_loadedQuery = query();
    m_running.cancel();
    m_running = CancelToken::make();
    run(m_running);
}

QCoro::Task<void> PanelLoad::run(CancelToken cancel)
{
    QPointer<PanelLoad> self(this);
    ++m_loadsStarted;
    m_loading = true;
    m_inFlight = true;
    Q_EMIT changed();
    const auto source = m_sources->source(m_project);
    const TimeWindow window = m_time->window();
    const Comparison comparison = m_time->comparison();
    const PanelTemplate panel = m_panel;
    const QString subject = m_subject;
    // A copy: the reader may outlive this load while its task runs.
    const Reader read = m_read;
    const auto notes = std::make_shared<FetchNotes>();
    std::optional<QList<Series>> result;
    QList<Series> past;
    std::optional<QString> pastFailure;
    QString failure;
    bool transient = false;
    bool pastTransient = false;
    bool cancelled = false;
    QElapsedTimer elapsed;
    elapsed.start();
    try {
        result = co_await read(source, window, cancel, notes);
    } catch (const CancelledError &) {
        cancelled = true;
    } catch (const std::exception &error) {
        failure = describeError(error);
        transient = isTransient(error);
    }
    const qint64 milliseconds = elapsed.elapsed();
    // The past window follows the same rules as any read; its failure leaves the present shown.
    if (result && comparison != Comparison::none && !cancelled) {
        try {
            past = shiftedForward(co_await read(source, pastWindow(window, comparison), cancel, {}), comparison);
        } catch (const CancelledError &) {
            cancelled = true;
        } catch (const std::exception &error) {
            pastFailure = describeError(error);
            pastTransient = isTransient(error);
        }
    }
    // A superseded or abandoned load never touches what is shown.
    if (!self)
        co_return;
    if (cancelled || cancel.isCancelled()) {
        Q_EMIT ended();
        co_return;
    }
    m_inFlight = false;
    m_past = std::move(past);
    m_pastError = std::move(pastFailure);
    m_pastErrorTransient = pastTransient;
    if (m_pastError)
        qCWarning(lcModel).noquote() << "panel" << panel.id << "of" << subject << "could not read"
                                     << title(comparison).toLower() << "for comparison:" << *m_pastError;
    if (result) {
        m_series = std::move(*result);
        m_error.reset();
        m_lastFetch = Fetch{window, comparison, milliseconds, notes->pages, notes->generated};
        qCDebug(lcModel).noquote() << "panel" << panel.id << "of" << subject << "loaded" << m_series.size()
                                   << "series in" << milliseconds << "ms";
    } else {
        qCWarning(lcModel).noquote() << "panel" << panel.id << "of" << subject << "failed:" << failure;
        m_error = failure;
        m_errorTransient = transient;
        m_series.clear();
    }
    m_loading = false;
    Q_EMIT changed();
    Q_EMIT finished();
    Q_EMIT ended();
}

} // namespace nbr
