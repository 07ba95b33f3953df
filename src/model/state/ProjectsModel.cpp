#include "state/ProjectsModel.h"

#include "Logging.h"
#include "ModelLogging.h"
#include "sources/BillingFallbackSource.h"
#include "sources/GoogleMonitoringSource.h"
#include "state/AccountsModel.h"
#include "state/Destination.h"
#include "storage/WorkspaceStore.h"
#include "values/ProjectID.h"

#include <QFileInfo>

namespace nbr {

ProjectsModel::ProjectsModel(Setup setup, QObject *parent)
    : SourceProvider(parent)
    , m_setup(std::move(setup))
{
    loadWorkspace();
}

void ProjectsModel::loadWorkspace()
{
    if (m_setup.workspacePath.isEmpty())
        return;
    const auto loaded = WorkspaceStore::loadRecovering(m_setup.workspacePath, m_setup.clock.now(), m_setup.timeZone);
    m_workspace = loaded.workspace;
    if (!loaded.setAside)
        return;
    if (*loaded.setAside == m_setup.workspacePath) {
        // The unreadable file is still in place: saving would overwrite it with an empty workspace.
        m_saveBlocked = true;
        m_workspaceWarning = QStringLiteral("Your saved workspace could not be read, and it could not be moved aside "
                                            "either. To keep it safe, changes will not be saved until the app is "
                                            "restarted. The file is at ")
            + *loaded.setAside + u'.';
    } else {
        m_workspaceWarning = QStringLiteral("Your saved workspace could not be read, so the app started with an empty "
                                            "one. The old file was kept as ")
            + QFileInfo(*loaded.setAside).fileName() + QStringLiteral(", in the same folder.");
    }
}

void ProjectsModel::saveWorkspace()
{
    if (m_saveBlocked || m_setup.workspacePath.isEmpty() || !m_setup.writesWorkspace)
        return;
    try {
        WorkspaceStore::save(m_workspace, m_setup.workspacePath);
    } catch (const Error &error) {
        qCWarning(lcWorkspace).noquote() << QStringLiteral("Could not save workspace: ") + error.description();
    }
}

void ProjectsModel::setWorkspace(Workspace workspace)
{
    const bool changed = workspace != m_workspace;
    m_workspace = std::move(workspace);
    saveWorkspace(); // equal assignments are saved too
    if (changed)
        Q_EMIT workspaceChanged();
}

void ProjectsModel::changeWorkspace(const std::function<void(Workspace &)> &change)
{
    Workspace changed = m_workspace;
    change(changed);
    setWorkspace(std::move(changed));
}

qsizetype ProjectsModel::indexOfProject(const QString &projectID) const
{
    for (qsizetype i = 0; i < m_workspace.projects.size(); ++i) {
        if (m_workspace.projects[i].projectID == projectID)
            return i;
    }
    return -1;
}

void ProjectsModel::setWorkspaceWarning(std::optional<QString> warning)
{
    if (warning == m_workspaceWarning)
        return;
    m_workspaceWarning = std::move(warning);
    Q_EMIT workspaceWarningChanged();
}

void ProjectsModel::setSelection(std::optional<QString> selection)
{
    if (selection == m_selection)
        return;
    m_selection = std::move(selection);
    Q_EMIT selectionChanged();
}

void ProjectsModel::showKept(const SessionCache &kept)
{
    for (const auto &entry : std::as_const(m_workspace.projects)) {
        const auto cached = kept.projects.constFind(entry.projectID);
        if (entry.isDemo() || cached == kept.projects.cend() || cached->account != entry.account)
            continue;
        m_resources.insert(entry.projectID, cached->resources);
    }
    if (!m_resources.isEmpty()) {
        qCDebug(lcModel).noquote() << "showing the resources of" << m_resources.size()
                                   << "project(s) as last discovered, until discovery refreshes them";
        Q_EMIT resourcesChanged();
    }
    if (kept.selection && isShowable(*kept.selection))
        setSelection(kept.selection);
}

bool ProjectsModel::isShowable(const QString &selection) const
{
    const auto destination = Destination::parse(selection);
    if (!destination)
        return false;
    switch (destination->kind()) {
    case Destination::Kind::resource:
        return resource(selection).has_value();
    case Destination::Kind::project:
    case Destination::Kind::health:
        return indexOfProject(destination->project()) >= 0;
    case Destination::Kind::allProjects:
    case Destination::Kind::alerts:
        break;
    }
    return true;
}

void ProjectsModel::discoverAll()
{
    // A project added before the start (the demo-only mode adds its project at once) is already
    // being discovered.
    for (const auto &entry : m_workspace.projects) {
        if (!m_discovering.contains(entry.projectID))
            discover(entry.projectID);
    }
}

void ProjectsModel::retryFailedDiscoveries()
{
    const auto failed = m_discoveryErrors.keys(); // a snapshot: the retries below change the map
    const auto current = m_setup.clock.now();
    for (const auto &projectID : failed) {
        if (m_discovering.contains(projectID))
            continue;
        const auto last = m_discoveryStarted.value(projectID);
        if (!last.isValid() || last.msecsTo(current) >= qint64(discoveryRetrySeconds * 1000))
            discover(projectID);
    }
}

void ProjectsModel::addProject(const QString &text, const std::optional<QString> &account)
{
    const QString id = ProjectID::normalised(text);
    if (!ProjectID::isValid(id) || indexOfProject(id) >= 0)
        return;
    changeWorkspace([&](Workspace &workspace) { workspace.projects.append(ProjectEntry(id, account)); });
    discover(id);
}

void ProjectsModel::addDemoProject()
{
    const QString id = DemoSource::projectID;
    if (indexOfProject(id) < 0) {
        changeWorkspace([&](Workspace &workspace) { workspace.projects.append(ProjectEntry(id)); });
        discover(id);
    }
    setSelection(id + QStringLiteral("/cloudRun/checkout-api"));
}

bool ProjectsModel::hasDemoProject() const
{
    return indexOfProject(DemoSource::projectID) >= 0;
}

void ProjectsModel::removeProject(const QString &projectID)
{
    changeWorkspace([&](Workspace &workspace) {
        workspace.projects.removeIf([&](const ProjectEntry &entry) { return entry.projectID == projectID; });
    });
    if (m_resources.remove(projectID))
        Q_EMIT resourcesChanged();
    if (m_discoveryErrors.remove(projectID))
        Q_EMIT discoveryErrorsChanged();
    m_discoveryStarted.remove(projectID);
    // Whatever page of the project was shown goes with it (its overview, its health, one of its
    // resources); a selection in my-project-2 stays when my-project goes.
    if (m_selection) {
        const auto shown = Destination::parse(*m_selection);
        if (shown ? shown->project() == projectID : m_selection->startsWith(projectID + u'/'))
            setSelection(std::nullopt);
    }
}

void ProjectsModel::discover(const QString &projectID)
{
    m_discoveryStarted.insert(projectID, m_setup.clock.now());
    if (!m_discovering.contains(projectID)) {
        m_discovering.insert(projectID);
        Q_EMIT discoveringChanged();
    }
    if (m_discoveryErrors.remove(projectID))
        Q_EMIT discoveryErrorsChanged();
    const quint64 run = ++m_discoveryRuns;
    m_discoveryRun.insert(projectID, run);
    qCDebug(lcModel).noquote() << "discovery" << run << "of" << projectID << "started";
    // The source chosen now serves the whole discovery, whatever changes meanwhile.
    runDiscovery(projectID, run, source(projectID));
}

QCoro::Task<void> ProjectsModel::runDiscovery(QString projectID, quint64 run, std::shared_ptr<MetricsSource> source)
{
    QPointer<ProjectsModel> self(this);
    std::optional<QList<Resource>> found;
    QString failure;
    try {
        found = co_await source->discover(projectID);
    } catch (const std::exception &error) {
        failure = describeError(error);
    }
    if (!self)
        co_return;
    // A newer discovery of the project has started: its outcome, not this older one, is current.
    if (m_discoveryRun.value(projectID) != run) {
        qCDebug(lcModel).noquote() << "discovery" << run << "of" << projectID << "superseded; its outcome dropped";
        Q_EMIT discoveryEnded(projectID, false);
        co_return;
    }
    m_discoveryRun.remove(projectID);
    if (indexOfProject(projectID) >= 0) {
        if (found) {
            qCDebug(lcModel).noquote() << "discovery" << run << "of" << projectID << "found" << found->size()
                                       << "resource(s)";
            m_resources.insert(projectID, *found);
            Q_EMIT resourcesChanged();
        } else {
            qCWarning(lcModel).noquote() << "discovery" << run << "of" << projectID << "failed:" << failure;
            m_discoveryErrors.insert(projectID, failure);
            Q_EMIT discoveryErrorsChanged();
        }
    }
    if (m_discovering.remove(projectID))
        Q_EMIT discoveringChanged();
    Q_EMIT discoveryEnded(projectID, true);
}

void ProjectsModel::rediscover(const QString &projectID)
{
    const auto index = indexOfProject(projectID);
    if (index >= 0)
        changeWorkspace([&](Workspace &workspace) { workspace.projects[index].billingFellBackAt.reset(); });
    discover(projectID);
}

void ProjectsModel::setReadBilling(ReadBilling billing, const QString &projectID)
{
    const auto index = indexOfProject(projectID);
    if (index < 0)
        return;
    changeWorkspace([&](Workspace &workspace) {
        auto &entry = workspace.projects[index];
        entry.readBilling = billing == ReadBilling::automatic ? std::nullopt : std::optional(billing);
    });
    changeWorkspace([&](Workspace &workspace) { workspace.projects[index].billingFellBackAt.reset(); });
    discover(projectID);
}

std::optional<Resource> ProjectsModel::resource(const QString &id) const
{
    const auto pieces = id.split(u'/', Qt::SkipEmptyParts);
    const auto found = m_resources.constFind(pieces.isEmpty() ? QString() : pieces.constFirst());
    if (found == m_resources.cend())
        return std::nullopt;
    for (const auto &resource : *found) {
        if (resource.id() == id)
            return resource;
    }
    return std::nullopt;
}

QString ProjectsModel::whyNotFound(const QString &id) const
{
    const QString project = id.section(u'/', 0, 0, QString::SectionSkipEmpty);
    QString line = QStringLiteral("no resource ") + id;
    if (m_discoveryErrors.contains(project))
        line += QStringLiteral(": ") + m_discoveryErrors.value(project);
    else if (m_discovering.contains(project))
        line += QStringLiteral(": its project's discovery did not end in time");
    else if (indexOfProject(project) < 0)
        line += QStringLiteral(" (the project ") + project + QStringLiteral(" is not in the workspace)");
    return line;
}

std::shared_ptr<MetricsSource> ProjectsModel::source(const QString &projectID)
{
    const auto index = indexOfProject(projectID);
    if (index >= 0 && m_setup.sourceFor) {
        if (auto own = m_setup.sourceFor(m_workspace.projects[index]))
            return own;
    }
    if (index < 0 || !m_workspace.projects[index].account || !m_setup.accounts)
        return m_setup.demo;
    const auto &entry = m_workspace.projects[index];

    const auto token = m_setup.accounts->tokenProvider(*entry.account);
    const auto readsBilledTo = [&](std::optional<QString> billed) {
        return std::make_shared<GoogleMonitoringSource>(
            token, std::move(billed), m_setup.network, m_setup.monitoring, m_setup.clock);
    };
    switch (entry.billing()) {
    case ReadBilling::app:
        return readsBilledTo(std::nullopt);
    case ReadBilling::project:
        return readsBilledTo(projectID);
    case ReadBilling::automatic:
        break;
    }
    if (!entry.billsItself(m_setup.clock.now()))
        return readsBilledTo(std::nullopt);
    return std::make_shared<BillingFallbackSource>(readsBilledTo(projectID), readsBilledTo(std::nullopt),
        [model = QPointer<ProjectsModel>(this), projectID] { return reportFallback(model, projectID); });
}

QCoro::Task<void> ProjectsModel::reportFallback(QPointer<ProjectsModel> model, QString projectID)
{
    // Sources run their tasks on the main thread, so the model is touched there.
    if (model)
        model->markBillingFallback(projectID);
    co_return;
}

void ProjectsModel::markBillingFallback(const QString &projectID)
{
    const auto index = indexOfProject(projectID);
    if (index < 0)
        return;
    const auto &entry = m_workspace.projects[index];
    const auto now = m_setup.clock.now();
    // The day runs from the first refusal: later ones while fallen back change nothing.
    if (entry.billing() != ReadBilling::automatic || entry.isFallenBack(now))
        return;
    changeWorkspace([&](Workspace &workspace) { workspace.projects[index].billingFellBackAt = now; });
}

} // namespace nbr
