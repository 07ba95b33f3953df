#include "state/AppModel.h"

#include "BuildConfig.h"
#include "state/OnCallModels.h"
#include "state/SessionKeeper.h"
#include "storage/SessionCache.h"
#include "storage/WorkspaceStore.h"

#include <QTimer>

namespace nbr {

namespace {
Keychain appKeychain()
{
    return Keychain(QString::fromLatin1(BuildConfig::appID) + QStringLiteral(".google"));
}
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
    env.keychain = appKeychain();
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
    if (!m_env.keychain)
        m_env.keychain = appKeychain();
    // A headless run's range comes from its options alone.
    m_time = new TimeRangeModel(m_env.clock, m_env.headless ? nullptr : m_env.settings, this);
    m_demo = std::make_shared<DemoSource>(m_time->now(), m_env.timeZone, m_env.clock, m_env.demoDelays);
    auto auth = m_env.auth ? m_env.auth
                           : std::make_shared<GoogleAuth>(*m_env.keychain, m_env.network, m_env.endpoints, m_env.clock);
    auth->setWritesKeychain(!m_env.headless);
    m_accounts
        = new AccountsModel({m_env.settings, *m_env.keychain, std::move(auth), m_env.openURL, m_env.bundledClientID,
                                m_env.bundledClientSecret, m_env.earlyPreview,
                                m_env.loadClientAtCreation && !m_env.credentials, !m_env.headless, m_env.credentials},
            this);
    m_projects
        = new ProjectsModel({m_env.clock, m_env.workspacePath, !m_env.headless, m_env.timeZone, m_demo, m_accounts,
                                m_env.network, m_env.endpoints.monitoring, m_env.sourceFor, m_env.retries},
            this);
    m_session = new SessionKeeper(m_env.sessionPath, !m_env.headless, m_projects, m_time, this);
    m_onCall = new OnCallModels(m_projects, m_time, m_env.clock, m_env.settings, this);
}

AppModel::~AppModel()
{
    // Written while the models it reads are still here.
    delete m_session;
}

void AppModel::start()
{
    if (m_started)
        return;
    m_started = true;
    m_projects->discoverAll();
    if (m_env.headless)
        return;
    // A child of the model: it dies with it, so a firing never finds a model that is gone.
    auto *timer = new QTimer(this);
    timer->setInterval(tickInterval);
    connect(timer, &QTimer::timeout, this, &AppModel::tick);
    timer->start();
}

void AppModel::tick()
{
    m_time->follow();
    m_projects->retryFailedDiscoveries();
}

void AppModel::openURL(const QUrl &url) const
{
    if (m_env.openURL)
        m_env.openURL(url);
}

} // namespace nbr
