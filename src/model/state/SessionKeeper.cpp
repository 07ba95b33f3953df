#include "state/SessionKeeper.h"

#include "ModelLogging.h"
#include "state/ProjectsModel.h"
#include "state/TimeRangeModel.h"
#include "storage/SessionCache.h"
#include "values/Error.h"

#include <QTimer>

namespace nbr {

SessionKeeper::SessionKeeper(QString path, bool writes, ProjectsModel *projects, TimeRangeModel *time, QObject *parent)
    : QObject(parent)
    , m_path(std::move(path))
    , m_writes(writes)
    , m_projects(projects)
    , m_time(time)
{
    if (m_path.isEmpty())
        return;
    restore();
    if (!m_writes)
        return;
    m_pending = new QTimer(this);
    m_pending->setSingleShot(true);
    // Changes come in bursts (a discovery's resources, then its end): one write for each burst.
    m_pending->setInterval(200);
    connect(m_pending, &QTimer::timeout, this, &SessionKeeper::save);
    for (auto signal :
        {&ProjectsModel::resourcesChanged, &ProjectsModel::selectionChanged, &ProjectsModel::workspaceChanged})
        connect(projects, signal, m_pending, qOverload<>(&QTimer::start));
    connect(time, &TimeRangeModel::presetChanged, m_pending, qOverload<>(&QTimer::start));
}

SessionKeeper::~SessionKeeper()
{
    if (m_pending && m_pending->isActive())
        save();
}

void SessionKeeper::restore()
{
    const auto kept = SessionCache::load(m_path);
    m_projects->showKept(kept);
    if (kept.preset && m_writes)
        m_time->restorePreset(*kept.preset);
}

void SessionKeeper::save()
{
    // A headless picture reads the session but leaves it to the running instance.
    if (m_path.isEmpty() || !m_writes || !m_projects || !m_time)
        return;
    if (m_pending)
        m_pending->stop();
    SessionCache cache;
    const auto &resources = m_projects->resources();
    for (const auto &entry : m_projects->workspace().projects) {
        const auto found = resources.constFind(entry.projectID);
        if (entry.isDemo() || !entry.account || found == resources.cend())
            continue;
        cache.projects.insert(entry.projectID, {*entry.account, *found});
    }
    cache.selection = m_projects->selection();
    cache.preset = m_time->preset();
    try {
        cache.save(m_path);
    } catch (const Error &error) {
        // Only a faster next launch is lost.
        qCWarning(lcModel).noquote() << "Could not keep the session for the next launch:" << error.description();
    }
}

} // namespace nbr
