#include "alerts/AlertsModel.h"

#include "ModelLogging.h"
#include "alerts/AlertDecoding.h"
#include "alerts/AlertMutes.h"
#include "alerts/AlertRequests.h"
#include "sources/MonitoringError.h"
#include "values/Error.h"

#include <algorithm>

namespace nbr {

const QString AlertsModel::notReadableText = QStringLiteral("Alerts are not readable with this account: ");

namespace {

// 403: the account may not list alerts; 404: the project is not offered the alerts API.
bool isNotReadable(const MonitoringError &error)
{
    return error.kind() == MonitoringError::Kind::api && (error.status() == 403 || error.status() == 404);
}

QSet<QString> names(const QList<Alert> &alerts)
{
    QSet<QString> result;
    for (const auto &alert : alerts)
        result.insert(alert.name);
    return result;
}

} // namespace

AlertsModel::AlertsModel(Clock clock, SourceFor sourceFor, QObject *parent)
    : QObject(parent)
    , m_clock(std::move(clock))
    , m_sourceFor(std::move(sourceFor))
{
    connect(&m_timer, &QTimer::timeout, this, &AlertsModel::poll);
}

AlertsModel::~AlertsModel()
{
    for (const auto &state : std::as_const(m_state))
        state.cancel.cancel();
}

void AlertsModel::setProjects(const QStringList &projects)
{
    QStringList added;
    for (const auto &project : projects) {
        if (!m_state.contains(project)) {
            m_state.insert(project, ProjectState{});
            added.append(project);
        }
    }
    bool removed = false;
    for (auto it = m_state.begin(); it != m_state.end();) {
        if (projects.contains(it.key())) {
            ++it;
            continue;
        }
        it->cancel.cancel();
        m_notes.remove(it.key());
        m_errors.remove(it.key());
        m_transientErrors.remove(it.key());
        for (auto side = m_sideFailures.begin(); side != m_sideFailures.end();)
            side = side.key().startsWith(it.key() + u'\n') ? m_sideFailures.erase(side) : std::next(side);
        it = m_state.erase(it);
        removed = true;
    }
    m_projects = projects;
    if (removed) {
        Q_EMIT notesChanged();
        Q_EMIT errorsChanged();
    }
    rebuild();
    if (isStarted()) {
        for (const auto &project : std::as_const(added))
            startRead(project);
    }
}

void AlertsModel::setResources(const QHash<QString, QList<Resource>> &resources)
{
    m_resources = resources;
    rebuild();
}

void AlertsModel::setMutes(AlertMutes *mutes)
{
    if (m_mutes)
        m_mutes->disconnect(this);
    m_mutes = mutes;
    // A muted row is shown dimmed: the list redraws when a mute comes or goes.
    if (mutes)
        connect(mutes, &AlertMutes::changed, this, &AlertsModel::alertsChanged);
}

void AlertsModel::start(std::chrono::milliseconds interval)
{
    m_timer.start(interval);
    poll();
}

void AlertsModel::stop()
{
    m_timer.stop();
}

void AlertsModel::poll()
{
    if (m_mutes)
        m_mutes->expire();
    const QDateTime now = m_clock.now();
    for (const auto &project : std::as_const(m_projects)) {
        const auto it = m_state.constFind(project);
        if (it == m_state.cend() || it->reading || (it->retryAt && now < *it->retryAt))
            continue;
        startRead(project);
    }
}

bool AlertsModel::isReading() const
{
    return std::any_of(m_state.cbegin(), m_state.cend(), [](const ProjectState &state) { return state.reading; });
}

bool AlertsModel::isReading(const QString &project) const
{
    const auto it = m_state.constFind(project);
    return it != m_state.cend() && it->reading;
}

bool AlertsModel::hasRead(const QString &project) const
{
    const auto it = m_state.constFind(project);
    return it != m_state.cend() && it->read;
}

void AlertsModel::startRead(const QString &project)
{
    auto &state = m_state[project];
    if (state.reading)
        return;
    state.reading = true;
    state.cancel = CancelToken::make();
    state.generation = ++m_generations;
    read(project, state.generation, state.cancel);
}

AlertsModel::ProjectState *AlertsModel::current(const QString &project, quint64 generation)
{
    const auto it = m_state.find(project);
    return it != m_state.end() && it->generation == generation ? &*it : nullptr;
}

QCoro::Task<void> AlertsModel::read(QString project, quint64 generation, CancelToken cancel)
{
    QPointer<AlertsModel> self(this);
    const auto source = m_sourceFor(project);
    if (!source) {
        setError(project, QStringLiteral("No source serves this project."));
        m_state[project].reading = false;
        co_return;
    }
    const QDateTime started = m_clock.now();
    // Each step reads, then applies what it read at once: the list changes as soon as it can.
    Step step = Step::open;
    bool extraRead = false;
    bool firstRead = false;
    try {
        QList<QJsonObject> pages = co_await source->list(project, AlertRequests::openAlerts(), cancel);
        ProjectState *state = self ? self->current(project, generation) : nullptr;
        if (!state)
            co_return;
        firstRead = !state->read;
        const auto before = names(state->open);
        QList<Alert> open = AlertDecoding::alerts(pages, project);
        const auto after = names(open);
        // An alert that left the open list has closed; when exactly, the closed list says.
        const bool closedSome = !(before - after).isEmpty();
        self->applyOpen(project, std::move(open));
        // Whoever heard of the change may have let the model or the project go.
        state = self ? self->current(project, generation) : nullptr;
        if (!state)
            co_return;

        if (!state->closedRead || closedSome) {
            step = Step::closed;
            extraRead = true;
            pages = co_await source->list(project, AlertRequests::recentlyClosed(), cancel);
            state = self ? self->current(project, generation) : nullptr;
            if (!state)
                co_return;
            state->closedRead = true;
            self->m_sideFailures.remove(project + QStringLiteral("\nclosed alerts"));
            self->applyClosed(project, AlertDecoding::alerts(pages, project));
            state = self ? self->current(project, generation) : nullptr;
            if (!state)
                co_return;
        }

        const bool policiesDue = !state->policiesAsked || state->policiesAsked->secsTo(started) >= policyRefreshSeconds;
        if (policiesDue && (firstRead || !extraRead)) {
            step = Step::policies;
            state->policiesAsked = started;
            pages = co_await source->list(project, AlertRequests::policies(), cancel);
            state = self ? self->current(project, generation) : nullptr;
            if (!state)
                co_return;
            state->policies = AlertDecoding::policies(pages);
            self->m_sideFailures.remove(project + QStringLiteral("\nalert policies"));
            self->rebuild();
        }
    } catch (const CancelledError &) {
        co_return;
    } catch (const std::exception &error) {
        if (!self || !self->current(project, generation))
            co_return;
        const auto *monitoring = dynamic_cast<const MonitoringError *>(&error);
        if (step == Step::open && monitoring && isNotReadable(*monitoring)) {
            self->setNotReadable(project, monitoring->message());
        } else if (step == Step::open) {
            self->setError(project, describeError(error), isTransient(error));
        } else {
            // The open alerts stand; what is missing is when some closed, or the policies' own
            // words. Said once in the log, tried again on the usual schedule.
            const QString what
                = step == Step::closed ? QStringLiteral("closed alerts") : QStringLiteral("alert policies");
            const QString key = project + u'\n' + what;
            const QString text = describeError(error);
            if (self->m_sideFailures.value(key) != text)
                qCWarning(lcModel).noquote() << "the" << what << "of" << project << "could not be read:" << text;
            self->m_sideFailures.insert(key, text);
        }
    }
    if (!self)
        co_return;
    if (auto *state = self->current(project, generation)) {
        state->reading = false;
        Q_EMIT self->projectRead(project);
    }
}

void AlertsModel::applyOpen(const QString &project, QList<Alert> open)
{
    auto &state = m_state[project];
    const QDateTime now = m_clock.now();
    const auto stillOpen = names(open);
    for (const auto &alert : std::as_const(state.open)) {
        if (stillOpen.contains(alert.name))
            continue;
        // Closed at some moment since the last read; the closed list, read next, knows when.
        Alert closed = alert;
        closed.state = Alert::State::closed;
        closed.closeTime = now;
        state.closed.insert(closed.name, closed);
    }
    for (const auto &name : stillOpen)
        state.closed.remove(name);
    state.open = std::move(open);
    state.read = true;
    state.retryAt.reset();
    setNote(project, std::nullopt);
    setError(project, std::nullopt);
    if (m_mutes) {
        QSet<QString> policies;
        for (const auto &alert : std::as_const(state.open))
            policies.insert(alert.policy.name);
        m_mutes->endResolved(project, policies);
    }
    rebuild();
}

void AlertsModel::applyClosed(const QString &project, const QList<Alert> &closed)
{
    auto &state = m_state[project];
    const QDateTime cutoff = m_clock.now().addSecs(-closedKeptSeconds);
    for (const auto &alert : closed) {
        if (alert.state != Alert::State::closed || (alert.closeTime && *alert.closeTime < cutoff))
            continue;
        // Read after the open list: what it says closed has closed since.
        state.open.removeIf([&](const Alert &open) { return open.name == alert.name; });
        state.closed.insert(alert.name, alert);
    }
    for (auto it = state.closed.begin(); it != state.closed.end();) {
        if (it->closeTime && *it->closeTime < cutoff)
            it = state.closed.erase(it);
        else
            ++it;
    }
    rebuild();
}

void AlertsModel::setNotReadable(const QString &project, const QString &message)
{
    auto &state = m_state[project];
    state.retryAt = m_clock.now().addSecs(notReadableRetrySeconds);
    // What this account cannot read is not known to be open any more.
    state.open.clear();
    state.closed.clear();
    state.read = false;
    state.closedRead = false;
    setError(project, std::nullopt);
    setNote(project, notReadableText + message);
    rebuild();
}

void AlertsModel::setNote(const QString &project, const std::optional<QString> &note)
{
    const auto it = m_notes.constFind(project);
    if ((it == m_notes.cend() ? std::nullopt : std::optional<QString>(*it)) == note)
        return;
    if (note) {
        qCInfo(lcModel).noquote() << "alerts of" << project << "are not read:" << *note;
        m_notes.insert(project, *note);
    } else {
        m_notes.remove(project);
    }
    Q_EMIT notesChanged();
}

void AlertsModel::setError(const QString &project, const std::optional<QString> &error, bool transient)
{
    if (error && transient)
        m_transientErrors.insert(project);
    else
        m_transientErrors.remove(project);
    const auto it = m_errors.constFind(project);
    if ((it == m_errors.cend() ? std::nullopt : std::optional<QString>(*it)) == error)
        return;
    if (error) {
        qCWarning(lcModel).noquote() << "the open alerts of" << project << "could not be read:" << *error;
        m_errors.insert(project, *error);
    } else {
        m_errors.remove(project);
    }
    Q_EMIT errorsChanged();
}

void AlertsModel::rebuild()
{
    QList<Alert> open;
    QList<Alert> closed;
    QHash<QString, QList<AlertPolicy>> policies;
    for (const auto &project : std::as_const(m_projects)) {
        const auto it = m_state.constFind(project);
        if (it == m_state.cend())
            continue;
        open += it->open;
        closed += it->closed.values();
        policies.insert(project, it->policies);
    }
    QList<AlertRow> openRows = AlertRows::merge(open, policies, m_resources);
    QList<AlertRow> closedRows = AlertRows::merge(closed, policies, m_resources);
    std::stable_sort(closedRows.begin(), closedRows.end(), [](const AlertRow &a, const AlertRow &b) {
        const auto &x = a.alert.closeTime;
        const auto &y = b.alert.closeTime;
        if (x.has_value() != y.has_value())
            return x.has_value();
        return x && *x > *y;
    });
    if (openRows == m_open && closedRows == m_closed)
        return;
    m_open = std::move(openRows);
    m_closed = std::move(closedRows);
    m_projectsWithOpen.clear();
    m_resourcesWithOpen.clear();
    for (const auto &row : std::as_const(m_open)) {
        m_projectsWithOpen.insert(row.target.project);
        if (row.target.resource)
            m_resourcesWithOpen.insert(row.target.resource->id());
    }
    Q_EMIT alertsChanged();
}

QList<AlertRow> AlertsModel::filtered(const QString &text) const
{
    QList<AlertRow> rows;
    for (const auto &row : m_open) {
        if (AlertRows::matches(row, text))
            rows.append(row);
    }
    return rows;
}

std::optional<AlertRow> AlertsModel::alert(const QString &name) const
{
    for (const auto *list : {&m_open, &m_closed}) {
        for (const auto &row : *list) {
            if (row.alert.name == name)
                return row;
        }
    }
    return std::nullopt;
}

bool AlertsModel::isMuted(const AlertRow &row) const
{
    return m_mutes && m_mutes->isMuted(row.alert.policy.name);
}

QList<AlertSpan> AlertsModel::spans(
    const QString &resourceID, const TimeWindow &window, const QStringList &panelMetrics) const
{
    return AlertSpans::spans(m_open + m_closed, resourceID, window, m_clock.now(), panelMetrics);
}

} // namespace nbr
