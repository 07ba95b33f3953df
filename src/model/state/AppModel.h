#pragma once

#include "auth/GoogleAuth.h"
#include "auth/OAuthClient.h"
#include "sources/DemoSource.h"
#include "sources/MetricsSource.h"
#include "values/Comparison.h"
#include "values/WindowPreset.h"
#include "values/Workspace.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSettings>
#include <QTimeZone>

#include <functional>
#include <memory>

class QNetworkAccessManager;
class QTimer;

namespace nbr {

// The one observable object of the app: every view reads its state and calls its operations.
// Confined to the main thread; every task it starts comes back there before touching it.
// Each observable field has a getter, a setter and a …Changed signal emitted only when the value
// really changed; side effects (saving) run on every assignment.
//
// Its parts live in separate files: state, start-up and clock (AppModel.cpp), projects and
// discovery (AppModelProjects.cpp), source choice (AppModelSources.cpp), accounts and sign-in
// (AppModelAccounts.cpp), the session kept for the next launch (AppModelSession.cpp).
class AppModel : public QObject
{
    Q_OBJECT
public:
    // What the model talks to. standard() gives the real ones; tests inject their own.
    struct Environment {
        Clock clock;
        // Google's services; tests and proxies stand in here.
        GoogleEndpoints endpoints = GoogleEndpoints::google();
        DemoSource::Delays demoDelays;
        // Empty: the workspace lives in memory only, never read or written (the headless demo).
        QString workspacePath;
        // What the last session discovered, selected and chose, shown at once on the next launch
        // (in the cache folder). Empty: nothing is kept.
        QString sessionPath;
        std::shared_ptr<QSettings> settings;
        QNetworkAccessManager *network = nullptr;
        // The keychain of refresh tokens and the client secret.
        std::optional<Keychain> keychain;
        // Sign-in service; built from keychain, network, endpoints and clock when absent.
        std::shared_ptr<GoogleAuth> auth;
        // Stands in a source of its own for a project (benchmarks, tests); null or an empty
        // answer leaves the choice to the model.
        std::function<std::shared_ptr<MetricsSource>(const ProjectEntry &)> sourceFor;
        // Opens a page in the desktop's browser; handed in by whoever has a desktop.
        std::function<void(const QUrl &)> openURL;
        QTimeZone timeZone = QTimeZone::systemTimeZone();
        std::optional<QString> bundledClientID;
        std::optional<QString> bundledClientSecret;
        bool earlyPreview = false;
        // Read the client secret from the keychain at creation. Off for the demo-only mode, which
        // then touches the keychain only if something asks for the client.
        bool loadClientAtCreation = true;
        // Off for headless pictures: the workspace and the session are read, never written (a
        // running instance owns them).
        bool writesWorkspace = true;

        // The user's own: saved files, keychain, build configuration, and Google's hosts unless
        // the process environment names stand-ins.
        static Environment standard(QNetworkAccessManager *network, std::function<void(const QUrl &)> openURL);
    };

    static constexpr std::chrono::seconds tickInterval{30};
    static constexpr double discoveryRetrySeconds = 300;

    explicit AppModel(Environment environment, QObject *parent = nullptr);
    ~AppModel() override;

    // State, start-up and clock.
    const Workspace &workspace() const { return m_workspace; }
    void setWorkspace(Workspace workspace);
    const std::optional<QString> &selection() const { return m_selection; }
    void setSelection(std::optional<QString> selection);
    WindowPreset preset() const { return m_preset; }
    // Moves now to the current time, then sets the preset.
    void setPreset(WindowPreset preset);
    QDateTime now() const { return m_now; }
    void setNow(QDateTime now);
    const std::optional<QString> &workspaceWarning() const { return m_workspaceWarning; }
    void setWorkspaceWarning(std::optional<QString> warning);
    // The zoomed range when there is one, else the preset's window ending now.
    TimeWindow window() const { return m_range ? *m_range : nbr::window(m_preset, m_now); }
    // A fixed range chosen by dragging across a chart: it does not slide with the clock. Choosing
    // a preset leaves it.
    const std::optional<TimeWindow> &range() const { return m_range; }
    void setRange(std::optional<TimeWindow> range);
    // The past window drawn over the current one (kept in the settings).
    Comparison comparison() const { return m_comparison; }
    // `remember`: kept in the settings for the next launch (not for a one-off report).
    void setComparison(Comparison comparison, bool remember = true);
    // Off, or back to the comparison last chosen (the week before when none was).
    void toggleComparison();
    bool isSaveBlocked() const { return m_saveBlocked; }

    // Starts the discovery of every saved project and the 30-second clock; only the first call counts.
    void start();
    void tick();

    // Projects and discovery.
    const QHash<QString, QList<Resource>> &resources() const { return m_resources; }
    const QSet<QString> &discovering() const { return m_discovering; }
    const QHash<QString, QString> &discoveryErrors() const { return m_discoveryErrors; }
    void addProject(const QString &text, const std::optional<QString> &account);
    void addDemoProject();
    void removeProject(const QString &projectID);
    void discover(const QString &projectID);
    void rediscover(const QString &projectID);
    void setReadBilling(ReadBilling billing, const QString &projectID);
    std::optional<Resource> resource(const QString &id) const;

    // Source choice.
    std::shared_ptr<MetricsSource> source(const QString &projectID);

    // Accounts and sign-in.
    // Until isClientLoaded() the secret may still be on its way from the keychain (the bundled
    // one stands in); what needs the real client awaits loadedClient().
    const OAuthClient &client() const { return m_client; }
    bool isClientLoaded() const { return m_clientLoad == ClientLoad::done; }
    // Whether the client in hand is only a stand-in: the keychain has not answered yet, or could
    // not be read. What needs the client then awaits loadedClient().
    bool isClientPending() const { return !isClientLoaded() || m_clientFailure.has_value(); }
    // Starts reading the stored client secret unless that has begun already.
    void ensureClientLoaded();
    // The client once the keychain has answered. Throws the keychain's failure when the secret
    // could not be read and nothing else supplies one.
    static QCoro::Task<OAuthClient> loadedClient(QPointer<AppModel> model);
    void setClient(OAuthClient client);
    void saveClient();
    const QStringList &accounts() const { return m_accounts; }
    const std::optional<QString> &signInError() const { return m_signInError; }
    void setSignInError(std::optional<QString> error);
    void signIn();
    void signOut(const QString &account);
    // Opens a page in the desktop's browser, on the next turn of the event loop.
    void openInBrowser(const QUrl &url);
    std::optional<QString> bundledClientID() const { return m_env.bundledClientID; }
    std::optional<QString> bundledClientSecret() const { return m_env.bundledClientSecret; }
    bool earlyPreview() const { return m_env.earlyPreview; }
    GoogleAuth &auth() const { return *m_auth; }
    const DemoSource &demo() const { return *m_demo; }
    QDateTime currentTime() const { return m_env.clock.now(); }
    const Clock &clock() const { return m_env.clock; }

    static const QString clientSecretAccount; // "oauthClientSecret"

Q_SIGNALS:
    void workspaceChanged();
    void clientChanged();
    void accountsChanged();
    void selectionChanged();
    void resourcesChanged();
    void discoveringChanged();
    void discoveryErrorsChanged();
    void presetChanged();
    void rangeChanged();
    void comparisonChanged();
    void nowChanged();
    void workspaceWarningChanged();
    void signInErrorChanged();
    // The client secret has been read from the keychain (it arrives after creation).
    void clientLoaded();

private:
    void loadWorkspace();
    void restoreSession();
    void saveSession();
    // Applies an in-place change of the workspace and saves it once.
    void changeWorkspace(const std::function<void(Workspace &)> &change);
    void saveWorkspace();
    qsizetype indexOfProject(const QString &projectID) const;

    QCoro::Task<void> runDiscovery(QString projectID, quint64 run, std::shared_ptr<MetricsSource> source);
    void markBillingFallback(const QString &projectID);
    static QCoro::Task<void> reportFallback(QPointer<AppModel> model, QString projectID);

    void loadClient();
    QCoro::Task<void> loadClientSecret();
    void setAccounts(QStringList accounts);
    QCoro::Task<void> runSignIn(OAuthClient client, bool waitForClient);
    // A token through the stored client, once the keychain has answered.
    static QCoro::Task<QString> accessTokenWithStoredClient(
        QPointer<AppModel> model, std::shared_ptr<GoogleAuth> auth, QString account);

    Environment m_env;
    Workspace m_workspace;
    OAuthClient m_client;
    QStringList m_accounts;
    std::optional<QString> m_selection;
    QHash<QString, QList<Resource>> m_resources;
    QSet<QString> m_discovering;
    QHash<QString, QString> m_discoveryErrors;
    WindowPreset m_preset = WindowPreset::hours6;
    std::optional<TimeWindow> m_range;
    Comparison m_comparison = Comparison::none;
    QDateTime m_now;
    std::optional<QString> m_workspaceWarning;
    std::optional<QString> m_signInError;
    std::shared_ptr<DemoSource> m_demo;
    std::shared_ptr<GoogleAuth> m_auth;
    bool m_started = false;
    bool m_saveBlocked = false;
    QHash<QString, QDateTime> m_discoveryStarted;
    int m_clientAssignments = 0;
    enum class ClientLoad { notStarted, running, done };
    ClientLoad m_clientLoad = ClientLoad::notStarted;
    // Why the stored secret could not be read, when that left the client without one.
    std::optional<QString> m_clientFailure;
    // Each discovery's number; only the newest run of a project may write its outcome.
    QHash<QString, quint64> m_discoveryRun;
    quint64 m_discoveryRuns = 0;
    QTimer *m_sessionSave = nullptr;
};

} // namespace nbr
