/*
 * Reads the overview's figures per project and resource kind, and feeds the answers to the table.
 * Each pair has one job holding its window, cancel token and run number. Changes to projects,
 * resources, window or activity all end in refresh, which starts only the jobs that are due, and
 * only while active and with a window set. A read may finish after its job was dropped or
 * replaced, so it checks its run number before touching the table.
 */
#include "overview/OverviewModel.h"

#include "ModelLogging.h"
#include "overview/KindReading.h"
#include "overview/OverviewFilter.h"
#include "overview/OverviewTable.h"
#include "values/Error.h"

#include <QPointer>

#include <utility>

namespace nbr {

const QString OverviewModel::thresholdKey = QStringLiteral("overviewThresholdPercent");

namespace {
// Goes through the kinds rather than the resources, so each kind appears once and in the fixed
// order of allCases.
QList<ResourceKind> kindsOf(const QList<Resource> &resources)
{
    QList<ResourceKind> kinds;
    for (const auto kind : allCases<ResourceKind>()) {
        if (std::any_of(resources.cbegin(), resources.cend(), [kind](const Resource &r) { return r.kind == kind; }))
            kinds.append(kind);
    }
    return kinds;
}

QString jobKeyOf(const QString &project, ResourceKind kind)
{
    return project + u'/' + rawValue(kind);
}
} // namespace

// The settings may be null. A kept threshold is used only if it converts to a number and is not
// negative; otherwise the table keeps its own default.
OverviewModel::OverviewModel(Clock clock, SourceFor sourceFor, std::shared_ptr<QSettings> settings, QObject *parent)
    : QObject(parent)
    , m_clock(std::move(clock))
    , m_sourceFor(std::move(sourceFor))
    , m_settings(std::move(settings))
    , m_table(new OverviewTable(this))
    , m_filter(new OverviewFilter(m_table, this))
{
    if (m_settings) {
        bool ok = false;
        const double kept = m_settings->value(thresholdKey).toDouble(&ok);
        if (ok && kept >= 0)
            m_table->setThresholdPercent(kept);
    }
}

// Reads still waiting outlive the model, so they are told to stop; read also watches for the model
// being gone.
OverviewModel::~OverviewModel()
{
    for (auto &job : m_jobs)
        job.cancel.cancel();
}

void OverviewModel::setProjects(const QStringList &projects)
{
    if (projects == m_projects)
        return;
    for (const auto &project : std::as_const(m_projects)) {
        if (projects.contains(project))
            continue;
        m_resources.remove(project);
        m_rowsBehind.remove(project);
        // All kinds are tried because the project's resource list is already dropped; cancel
        // ignores keys without a job.
        for (const auto kind : allCases<ResourceKind>())
            cancel(jobKeyOf(project, kind));
    }
    m_projects = projects;
    m_table->setProjects(projects);
    refresh();
}

void OverviewModel::setResources(const QString &project, const QList<Resource> &resources)
{
    if (!m_projects.contains(project))
        return;
    const auto before = m_resources.value(project);
    if (before == resources)
        return;
    m_resources.insert(project, resources);
    const auto kinds = kindsOf(resources);
    // Kinds with no resources left lose their job as well as their read, so a kind that comes back
    // is asked anew.
    for (const auto kind : kindsOf(before)) {
        if (!kinds.contains(kind))
            cancel(jobKeyOf(project, kind));
    }
    // While inactive the table is not touched; the project is only noted, and catchUp hands over
    // its latest list later, however many came in between.
    if (m_active)
        m_table->setResources(project, resources);
    else
        m_rowsBehind.insert(project);
    refresh();
}

// A window of the same length that merely moved on lets running reads finish. Their jobs keep the
// older window, so a later refresh sees the difference and asks again.
void OverviewModel::setWindow(const TimeWindow &window)
{
    if (m_window == window)
        return;
    // Another range: what is on its way for the old one would only be shown to be replaced.
    if (m_window && m_window->duration() != window.duration()) {
        // The keys are collected first because cancel erases from m_jobs, which must not happen
        // while iterating over it.
        QStringList onTheirWay;
        for (auto it = m_jobs.cbegin(); it != m_jobs.cend(); ++it) {
            if (it->inFlight)
                onTheirWay.append(it.key());
        }
        for (const auto &key : std::as_const(onTheirWay))
            cancel(key);
    }
    m_window = window;
    refresh();
}

void OverviewModel::setOpenAlerts(const QSet<QString> &resourceIDs)
{
    m_table->setOpenAlerts(resourceIDs);
}

double OverviewModel::thresholdPercent() const
{
    return m_table->thresholdPercent();
}

void OverviewModel::setThresholdPercent(double percent)
{
    // Written as a negation so that NaN, for which every comparison is false, is refused along
    // with negative values.
    if (!(percent >= 0) || percent == m_table->thresholdPercent())
        return;
    m_table->setThresholdPercent(percent);
    if (m_settings)
        m_settings->setValue(thresholdKey, percent);
    Q_EMIT thresholdChanged();
}

QString OverviewModel::explanation() const
{
    return Unusual::explanation(thresholdPercent());
}

void OverviewModel::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    // The table gets its missed rows before refresh marks kinds as loading.
    if (m_active)
        catchUp();
    refresh();
}

void OverviewModel::catchUp() const
{
    if (m_rowsBehind.isEmpty())
        return;
    // Emptied before the table is called, so the work is not repeated should a call lead back
    // here.
    const auto behind = std::exchange(m_rowsBehind, {});
    for (const auto &project : std::as_const(m_projects)) {
        if (behind.contains(project))
            m_table->setResources(project, m_resources.value(project));
    }
}

// Forgetting the window makes finished jobs due again in refresh. Those in flight are left to
// finish, as they are already fetching.
void OverviewModel::reload()
{
    for (auto &job : m_jobs) {
        if (!job.inFlight)
            job.window.reset();
    }
    refresh();
}

void OverviewModel::refresh()
{
    if (!m_active || !m_window)
        return;
    for (const auto &project : std::as_const(m_projects)) {
        for (const auto kind : kindsOf(m_resources.value(project))) {
            const auto job = m_jobs.constFind(jobKeyOf(project, kind));
            // Asked already for this window, or on its way for this range: it will do.
            if (job != m_jobs.cend() && (job->window == m_window || job->inFlight))
                continue;
            start(project, kind);
        }
    }
}

void OverviewModel::start(const QString &project, ResourceKind kind)
{
    Job &job = m_jobs[jobKeyOf(project, kind)];
    // Stops any earlier run of this pair before its token is replaced.
    job.cancel.cancel();
    job.cancel = CancelToken::make();
    // Numbers come from one counter for the whole model, so a job erased and created again under
    // the same key never repeats an old number.
    job.run = ++m_runs;
    // Noted at the start and kept on failure, so a failed kind is not asked again on every
    // refresh, only for another window or after reload.
    job.window = m_window;
    // m_inFlight counts jobs, not runs: one restarted while still in flight must not be counted
    // twice.
    if (!job.inFlight) {
        job.inFlight = true;
        if (m_inFlight++ == 0)
            Q_EMIT loadingChanged();
    }
    m_table->setLoading(project, kind, true);
    read(project, kind, *m_window, job.cancel, job.run);
}

void OverviewModel::cancel(const QString &jobKey)
{
    const auto job = m_jobs.find(jobKey);
    if (job == m_jobs.end())
        return;
    job->cancel.cancel();
    // Remembered before the erase, which ends the iterator. A finished job was already taken off
    // the count by finishJob.
    const bool wasInFlight = job->inFlight;
    m_jobs.erase(job);
    if (wasInFlight && --m_inFlight == 0) {
        Q_EMIT loadingChanged();
        Q_EMIT settled();
    }
}

// Parameters are taken by value because the coroutine goes on after its caller has returned, when
// references could dangle.
QCoro::Task<void> OverviewModel::read(
    QString project, ResourceKind kind, TimeWindow window, CancelToken cancel, quint64 run)
{
    QPointer<OverviewModel> self(this);
    // The source, the time and the page limit are fetched before the wait, after which the model
    // may no longer exist.
    const auto source = m_sourceFor ? m_sourceFor(project) : nullptr;
    const QDateTime now = m_clock.now();
    const int maxPages = m_maxPages;
    std::optional<KindAnswer> answer;
    QString failure;
    bool cancelled = false;
    try {
        // Thrown inside the try, so a missing source is shown as a failure like any other.
        if (!source)
            throw Error(QStringLiteral("Nothing can read this project."));
        answer = co_await KindReading::read(source, project, kind, window, now, cancel, maxPages);
    } catch (const CancelledError &) {
        cancelled = true;
    } catch (const std::exception &error) {
        failure = describeError(error);
    } catch (...) {
        failure = QStringLiteral("An unexpected error occurred.");
    }
    // A cancelled, superseded or abandoned read never touches what is shown.
    if (cancelled || cancel.isCancelled() || !self)
        co_return;
    // Looked up afresh, as the job may have been erased or replaced during the wait. If run 7 gave
    // way to run 9, the late answer of 7 stops here.
    const auto job = m_jobs.find(jobKeyOf(project, kind));
    if (job == m_jobs.end() || job->run != run)
        co_return;
    if (answer) {
        // Failing to read the day before is only logged; the rest of the answer is still applied.
        if (answer->dayBeforeError)
            qCWarning(lcModel).noquote() << "overview of" << rawValue(kind) << "in" << project
                                         << "could not read the day before:" << *answer->dayBeforeError;
        m_table->applyAnswer(project, std::move(*answer));
    } else {
        qCWarning(lcModel).noquote() << "overview of" << rawValue(kind) << "in" << project << "failed:" << failure;
        m_table->applyError(project, kind, failure);
    }
    finishJob(*job);
    Q_EMIT kindAnswered(project, kind);
    // self is tested again because a slot on kindAnswered may have deleted the model; the count is
    // read afterwards because a slot may also have started new reads.
    if (self && m_inFlight == 0)
        Q_EMIT settled();
}

// Only for a job still in flight, or the count would drop too far. It leaves settled to read,
// which sends it after kindAnswered.
void OverviewModel::finishJob(Job &job)
{
    job.inFlight = false;
    if (--m_inFlight == 0)
        Q_EMIT loadingChanged();
}

} // namespace nbr
