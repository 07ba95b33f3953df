#include "health/ServiceHealthModel.h"

#include "ModelLogging.h"
#include "values/Error.h"

#include <QPointer>

#include <cmath>

namespace nbr {

ServiceHealthModel::ServiceHealthModel(Clock clock, SourceFor sourceFor, Schedule schedule, QObject *parent)
    : QObject(parent)
    , m_clock(std::move(clock))
    , m_sourceFor(std::move(sourceFor))
    , m_schedule(schedule)
{
    const auto now = m_clock.now();
    m_window = {now.addSecs(-3600), now};
    m_timer.setInterval(m_schedule.interval);
    connect(&m_timer, &QTimer::timeout, this, &ServiceHealthModel::poll);
}

ServiceHealthModel::~ServiceHealthModel()
{
    for (const auto &entry : std::as_const(m_entries)) {
        entry.read.cancel();
        entry.uptimeRead.cancel();
    }
}

void ServiceHealthModel::setProjects(const QStringList &projects)
{
    // A copy: whoever hears of a change may set the projects again.
    const QStringList wanted = projects;
    const bool moved = m_projects != wanted;
    m_projects = wanted;
    QStringList gone;
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (wanted.contains(it.key())) {
            ++it;
            continue;
        }
        it->read.cancel();
        it->uptimeRead.cancel();
        gone.append(it.key());
        it = m_entries.erase(it);
    }
    QStringList added;
    for (const auto &project : wanted) {
        if (!m_entries.contains(project)) {
            m_entries.insert(project, Entry{});
            added.append(project);
        }
    }
    for (const auto &project : gone)
        Q_EMIT changed(project);
    if (moved)
        Q_EMIT projectsChanged();
    if (!m_started)
        return;
    for (const auto &project : added) {
        if (m_entries.contains(project) && !m_entries.value(project).reading)
            readProject(project, {});
    }
}

void ServiceHealthModel::setWindow(const TimeWindow &window)
{
    m_window = window;
    if (!m_started)
        return;
    const QStringList projects = m_projects;
    for (const auto &project : projects) {
        const auto entry = m_entries.constFind(project);
        if (entry != m_entries.cend() && !entry->reading && isNewRange(entry->uptimeWindow))
            readUptimeAgain(project);
    }
}

bool ServiceHealthModel::isNewRange(const std::optional<TimeWindow> &before) const
{
    if (!before)
        return false;
    const double moved = std::abs(double(before->end.msecsTo(m_window.end)) / 1000.0);
    const double slack = std::chrono::duration<double>(m_schedule.interval).count();
    return std::abs(before->duration() - m_window.duration()) >= 1 || moved > slack;
}

void ServiceHealthModel::start()
{
    if (m_started)
        return;
    m_started = true;
    m_timer.start();
    poll();
}

void ServiceHealthModel::poll()
{
    // A copy: whoever hears of a read may change the projects.
    const QStringList projects = m_projects;
    for (const auto &project : projects) {
        if (!m_entries.contains(project))
            continue;
        auto &entry = m_entries[project];
        // A slow read is not doubled: the round after it asks again.
        if (entry.reading)
            continue;
        HealthReader::Parts parts;
        if (entry.objectivesWait > 0) {
            --entry.objectivesWait;
            parts.objectives = false;
        }
        if (entry.uptimeWait > 0) {
            --entry.uptimeWait;
            parts.uptime = false;
        }
        if (parts.objectives || parts.uptime)
            readProject(project, parts);
    }
}

std::shared_ptr<MetricsSource> ServiceHealthModel::sourceOf(const QString &project) const
{
    return m_sourceFor ? m_sourceFor(project) : nullptr;
}

void ServiceHealthModel::readProject(const QString &project, HealthReader::Parts parts)
{
    auto &entry = m_entries[project];
    // The full read asks for the matrix too.
    if (parts.uptime) {
        entry.uptimeRead.cancel();
        entry.uptimeReading = false;
    }
    const auto token = CancelToken::make();
    entry.read = token;
    entry.reading = true;
    Q_EMIT changed(project);
    // Whoever heard that may have removed the project (which cancelled the token).
    if (!token.isCancelled())
        runRead(project, parts, token);
}

void ServiceHealthModel::readUptimeAgain(const QString &project)
{
    auto &entry = m_entries[project];
    if (entry.health.checks.isEmpty() || entry.health.uptimeRefusal)
        return;
    entry.uptimeRead.cancel();
    const auto token = CancelToken::make();
    entry.uptimeRead = token;
    entry.uptimeReading = true;
    entry.uptimeWindow = m_window;
    Q_EMIT changed(project);
    if (!token.isCancelled())
        runUptimeRead(project, token);
}

QCoro::Task<void> ServiceHealthModel::runRead(QString project, HealthReader::Parts parts, CancelToken cancel)
{
    QPointer<ServiceHealthModel> self(this);
    const auto source = sourceOf(project);
    const TimeWindow window = m_window;
    std::optional<ProjectHealth> result;
    std::optional<QString> failure;
    bool cancelled = false;
    if (!source) {
        failure = QStringLiteral("No source for project ") + project;
    } else {
        try {
            result = co_await HealthReader::read(
                source, project, m_entries.value(project).health, parts, window, m_clock.now(), cancel);
        } catch (const CancelledError &) {
            cancelled = true;
        } catch (const std::exception &error) {
            failure = describeError(error);
        }
    }
    // A read whose project went (or whose model did) is never applied.
    if (cancelled || cancel.isCancelled() || !self || !m_entries.contains(project))
        co_return;
    auto &entry = m_entries[project];
    entry.reading = false;
    entry.settled = true;
    if (result) {
        entry.health = std::move(*result);
        if (parts.objectives && entry.health.sloRefusal)
            entry.objectivesWait = m_schedule.refusedRounds - 1;
        if (parts.uptime) {
            entry.uptimeWindow = window;
            if (entry.health.uptimeRefusal)
                entry.uptimeWait = m_schedule.refusedRounds - 1;
        }
    } else if (failure) {
        qCWarning(lcModel).noquote() << "service health of" << project << "could not be read:" << *failure;
        entry.health.sloError = failure;
        entry.health.uptimeError = failure;
    }
    // The range changed while the read was on its way.
    const bool readUptimeNow = parts.uptime && !entry.uptimeReading && isNewRange(entry.uptimeWindow);
    Q_EMIT changed(project);
    if (readUptimeNow && self && m_entries.contains(project))
        readUptimeAgain(project);
}

QCoro::Task<void> ServiceHealthModel::runUptimeRead(QString project, CancelToken cancel)
{
    QPointer<ServiceHealthModel> self(this);
    const auto source = sourceOf(project);
    const Entry before = m_entries.value(project);
    const TimeWindow window = before.uptimeWindow.value_or(m_window);
    std::optional<ProjectHealth> result;
    std::optional<QString> failure;
    bool cancelled = false;
    if (!source) {
        failure = QStringLiteral("No source for project ") + project;
    } else {
        try {
            result = co_await HealthReader::readUptime(source, project, before.health, window, cancel);
        } catch (const CancelledError &) {
            cancelled = true;
        } catch (const std::exception &error) {
            failure = describeError(error);
        }
    }
    if (cancelled || cancel.isCancelled() || !self || !m_entries.contains(project))
        co_return;
    auto &entry = m_entries[project];
    entry.uptimeReading = false;
    if (result) {
        // Only the matrix is new; the rest may have been read again meanwhile.
        entry.health.uptime = std::move(result->uptime);
        entry.health.uptimeError = std::move(result->uptimeError);
        entry.health.uptimeRefusal = std::move(result->uptimeRefusal);
        if (entry.health.uptimeRefusal)
            entry.uptimeWait = m_schedule.refusedRounds - 1;
    } else {
        qCWarning(lcModel).noquote() << "uptime checks of" << project << "could not be read:" << *failure;
        entry.health.uptimeError = failure;
    }
    Q_EMIT changed(project);
}

ProjectHealth ServiceHealthModel::health(const QString &project) const
{
    return m_entries.value(project).health;
}

bool ServiceHealthModel::isReading(const QString &project) const
{
    const auto entry = m_entries.constFind(project);
    return entry != m_entries.cend() && (entry->reading || entry->uptimeReading);
}

bool ServiceHealthModel::isSettled(const QString &project) const
{
    const auto entry = m_entries.constFind(project);
    return entry != m_entries.cend() && entry->settled;
}

bool ServiceHealthModel::needsAttention(const QString &project) const
{
    return health(project).needsAttention();
}

} // namespace nbr
