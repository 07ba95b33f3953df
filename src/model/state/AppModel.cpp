#include "state/AppModel.h"

#include "BuildConfig.h"
#include "Logging.h"
#include "storage/SessionCache.h"
#include "storage/WorkspaceStore.h"

#include <QFileInfo>
#include <QTimer>

namespace nbr {

namespace {
const QString comparisonKey = QStringLiteral("compareWith");
const QString lastComparisonKey = QStringLiteral("lastComparison");
} // namespace

AppModel::Environment AppModel::Environment::standard(
    QNetworkAccessManager *network, std::function<void(const QUrl &)> openURL)
{
    Environment env;
    env.endpoints = GoogleEndpoints::fromEnvironment();
    env.workspacePath = WorkspaceStore::defaultURL();
    env.sessionPath = SessionCache::defaultPath();
    env.settings = std::make_shared<QSettings>(QStringLiteral("Nimbrel"), QStringLiteral("Nimbrel"));
    env.network = network;
    env.keychain = Keychain(QString::fromLatin1(BuildConfig::appID) + QStringLiteral(".google"));
    env.openURL = std::move(openURL);
    // Build configuration: empty means absent.
    if (const auto id = QString::fromLatin1(BuildConfig::googleClientID); !id.isEmpty())
        env.bundledClientID = id;
    if (const auto secret = QString::fromLatin1(BuildConfig::googleClientSecret); !secret.isEmpty())
        env.bundledClientSecret = secret;
    env.earlyPreview = BuildConfig::earlyPreview;
    return env;
}

AppModel::AppModel(Environment environment, QObject *parent)
    : QObject(parent)
    , m_env(std::move(environment))
{
    if (!m_env.settings)
        m_env.settings = std::make_shared<QSettings>(QStringLiteral("Nimbrel"), QStringLiteral("Nimbrel"));
    if (!m_env.keychain)
        m_env.keychain = Keychain(QString::fromLatin1(BuildConfig::appID) + QStringLiteral(".google"));
    m_now = m_env.clock.now();
    m_demo = std::make_shared<DemoSource>(m_now, m_env.timeZone, m_env.clock, m_env.demoDelays);
    m_auth = m_env.auth ? m_env.auth
                        : std::make_shared<GoogleAuth>(*m_env.keychain, m_env.network, m_env.endpoints, m_env.clock);
    loadWorkspace();
    if (const auto compared = fromRawValue<Comparison>(m_env.settings->value(comparisonKey).toString()))
        m_comparison = *compared;
    restoreSession();
    loadClient();
}

AppModel::~AppModel()
{
    // A change still waiting to be written is written now.
    if (m_sessionSave && m_sessionSave->isActive())
        saveSession();
}

void AppModel::loadWorkspace()
{
    if (m_env.workspacePath.isEmpty())
        return;
    const auto loaded = WorkspaceStore::loadRecovering(m_env.workspacePath, m_env.clock.now(), m_env.timeZone);
    m_workspace = loaded.workspace;
    if (!loaded.setAside)
        return;
    if (*loaded.setAside == m_env.workspacePath) {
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

void AppModel::saveWorkspace()
{
    if (m_saveBlocked || m_env.workspacePath.isEmpty() || !m_env.writesWorkspace)
        return;
    try {
        WorkspaceStore::save(m_workspace, m_env.workspacePath);
    } catch (const Error &error) {
        qCWarning(lcWorkspace).noquote() << QStringLiteral("Could not save workspace: ") + error.description();
    }
}

void AppModel::setWorkspace(Workspace workspace)
{
    const bool changed = workspace != m_workspace;
    m_workspace = std::move(workspace);
    saveWorkspace(); // equal assignments are saved too
    if (changed)
        Q_EMIT workspaceChanged();
}

void AppModel::changeWorkspace(const std::function<void(Workspace &)> &change)
{
    Workspace changed = m_workspace;
    change(changed);
    setWorkspace(std::move(changed));
}

qsizetype AppModel::indexOfProject(const QString &projectID) const
{
    for (qsizetype i = 0; i < m_workspace.projects.size(); ++i) {
        if (m_workspace.projects[i].projectID == projectID)
            return i;
    }
    return -1;
}

void AppModel::setSelection(std::optional<QString> selection)
{
    if (selection == m_selection)
        return;
    m_selection = std::move(selection);
    Q_EMIT selectionChanged();
}

void AppModel::setPreset(WindowPreset preset)
{
    // Both fields change before anyone hears of either, so a card sees one new window, not the
    // old range at the new time on the way.
    const QDateTime now = m_env.clock.now();
    const bool nowMoved = now != m_now;
    const bool presetChanged = preset != m_preset;
    const bool rangeLeft = m_range.has_value();
    m_now = now;
    m_preset = preset;
    m_range.reset();
    if (nowMoved)
        Q_EMIT nowChanged();
    if (presetChanged)
        Q_EMIT this->presetChanged();
    if (rangeLeft)
        Q_EMIT rangeChanged();
}

void AppModel::setRange(std::optional<TimeWindow> range)
{
    // A range is at least a minute, in order; anything else is no range.
    if (range && !(range->start.isValid() && range->end.isValid() && range->duration() >= 60))
        range.reset();
    if (range == m_range)
        return;
    m_range = std::move(range);
    Q_EMIT rangeChanged();
}

void AppModel::setComparison(Comparison comparison, bool remember)
{
    if (remember) {
        m_env.settings->setValue(comparisonKey, rawValue(comparison));
        if (comparison != Comparison::none)
            m_env.settings->setValue(lastComparisonKey, rawValue(comparison));
    }
    if (comparison == m_comparison)
        return;
    m_comparison = comparison;
    Q_EMIT comparisonChanged();
}

void AppModel::toggleComparison()
{
    if (m_comparison != Comparison::none) {
        setComparison(Comparison::none);
        return;
    }
    const auto last = fromRawValue<Comparison>(m_env.settings->value(lastComparisonKey).toString());
    setComparison(last && *last != Comparison::none ? *last : Comparison::weekBefore);
}

void AppModel::setNow(QDateTime now)
{
    if (now == m_now)
        return;
    m_now = std::move(now);
    Q_EMIT nowChanged();
}

void AppModel::setWorkspaceWarning(std::optional<QString> warning)
{
    if (warning == m_workspaceWarning)
        return;
    m_workspaceWarning = std::move(warning);
    Q_EMIT workspaceWarningChanged();
}

void AppModel::start()
{
    if (m_started)
        return;
    m_started = true;
    // A project added before the start (the demo-only mode adds its project at once) is already
    // being discovered.
    for (const auto &entry : m_workspace.projects) {
        if (!m_discovering.contains(entry.projectID))
            discover(entry.projectID);
    }
    // A child of the model: it dies with it, so a firing never finds a model that is gone.
    auto *timer = new QTimer(this);
    timer->setInterval(tickInterval);
    connect(timer, &QTimer::timeout, this, &AppModel::tick);
    timer->start();
}

void AppModel::tick()
{
    setNow(m_env.clock.now());
    const auto failed = m_discoveryErrors.keys(); // a snapshot: the retries below change the map
    const auto current = m_env.clock.now();
    for (const auto &projectID : failed) {
        if (m_discovering.contains(projectID))
            continue;
        const auto last = m_discoveryStarted.value(projectID);
        if (!last.isValid() || last.msecsTo(current) >= qint64(discoveryRetrySeconds * 1000))
            discover(projectID);
    }
}

} // namespace nbr
