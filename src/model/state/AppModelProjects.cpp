#include "state/AppModel.h"

#include "Logging.h"
#include "ModelLogging.h"
#include "values/ProjectID.h"

namespace nbr {

void AppModel::addProject(const QString &text, const std::optional<QString> &account)
{
    const QString id = ProjectID::normalised(text);
    if (!ProjectID::isValid(id) || indexOfProject(id) >= 0)
        return;
    changeWorkspace([&](Workspace &workspace) { workspace.projects.append(ProjectEntry(id, account)); });
    discover(id);
}

void AppModel::addDemoProject()
{
    const QString id = DemoSource::projectID;
    if (indexOfProject(id) < 0) {
        changeWorkspace([&](Workspace &workspace) { workspace.projects.append(ProjectEntry(id)); });
        discover(id);
    }
    setSelection(id + QStringLiteral("/cloudRun/checkout-api"));
}

void AppModel::removeProject(const QString &projectID)
{
    changeWorkspace([&](Workspace &workspace) {
        workspace.projects.removeIf([&](const ProjectEntry &entry) { return entry.projectID == projectID; });
    });
    if (m_resources.remove(projectID))
        Q_EMIT resourcesChanged();
    if (m_discoveryErrors.remove(projectID))
        Q_EMIT discoveryErrorsChanged();
    m_discoveryStarted.remove(projectID);
    // The "/" keeps a selection in my-project-2 when my-project goes.
    if (m_selection && m_selection->startsWith(projectID + u'/'))
        setSelection(std::nullopt);
}

void AppModel::discover(const QString &projectID)
{
    m_discoveryStarted.insert(projectID, m_env.clock.now());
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

QCoro::Task<void> AppModel::runDiscovery(QString projectID, quint64 run, std::shared_ptr<MetricsSource> source)
{
    QPointer<AppModel> self(this);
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
}

void AppModel::rediscover(const QString &projectID)
{
    const auto index = indexOfProject(projectID);
    if (index >= 0)
        changeWorkspace([&](Workspace &workspace) { workspace.projects[index].billingFellBackAt.reset(); });
    discover(projectID);
}

void AppModel::setReadBilling(ReadBilling billing, const QString &projectID)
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

std::optional<Resource> AppModel::resource(const QString &id) const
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

} // namespace nbr
