#include "state/AppModel.h"

#include "ModelLogging.h"
#include "storage/SessionCache.h"

#include <QTimer>

namespace nbr {

void AppModel::restoreSession()
{
    if (m_env.sessionPath.isEmpty())
        return;
    const auto cache = SessionCache::load(m_env.sessionPath);
    // Each project shows what its last discovery found, as long as the same account found it;
    // its discovery at start refreshes the list.
    for (const auto &entry : std::as_const(m_workspace.projects)) {
        const auto cached = cache.projects.constFind(entry.projectID);
        if (entry.isDemo() || cached == cache.projects.cend() || cached->account != entry.account)
            continue;
        m_resources.insert(entry.projectID, cached->resources);
    }
    if (!m_resources.isEmpty())
        qCDebug(lcModel).noquote() << "showing the resources of" << m_resources.size()
                                   << "project(s) as last discovered, until discovery refreshes them";
    if (cache.selection && resource(*cache.selection))
        m_selection = cache.selection;
    if (cache.preset)
        m_preset = *cache.preset;

    m_sessionSave = new QTimer(this);
    m_sessionSave->setSingleShot(true);
    // Changes come in bursts (a discovery's resources, then its end): one write for each burst.
    m_sessionSave->setInterval(200);
    connect(m_sessionSave, &QTimer::timeout, this, &AppModel::saveSession);
    for (auto signal : {&AppModel::resourcesChanged, &AppModel::selectionChanged, &AppModel::presetChanged,
             &AppModel::workspaceChanged})
        connect(this, signal, m_sessionSave, qOverload<>(&QTimer::start));
}

void AppModel::saveSession()
{
    // A headless picture reads the session but leaves it to the running instance.
    if (m_env.sessionPath.isEmpty() || !m_env.writesWorkspace)
        return;
    if (m_sessionSave)
        m_sessionSave->stop();
    SessionCache cache;
    for (const auto &entry : std::as_const(m_workspace.projects)) {
        const auto found = m_resources.constFind(entry.projectID);
        if (entry.isDemo() || !entry.account || found == m_resources.cend())
            continue;
        cache.projects.insert(entry.projectID, {*entry.account, *found});
    }
    cache.selection = m_selection;
    cache.preset = m_preset;
    try {
        cache.save(m_env.sessionPath);
    } catch (const Error &error) {
        // Only a faster next launch is lost.
        qCWarning(lcModel).noquote() << "Could not keep the session for the next launch:" << error.description();
    }
}

} // namespace nbr
