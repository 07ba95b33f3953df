#pragma once

#include "auth/FileCredentials.h"
#include "auth/GoogleAuth.h"
#include "net/RetryPolicy.h"
#include "sources/DemoSource.h"
#include "sources/MetricsSource.h"
#include "state/AccountsModel.h"
#include "state/ProjectsModel.h"
#include "state/TimeRangeModel.h"

#include <QObject>
#include <QSettings>
#include <QTimeZone>

#include <functional>
#include <memory>

class QNetworkAccessManager;

namespace nbr {

class OnCallModels;
class SessionKeeper;

// Builds the app's models and wires them: the time range, the projects and the accounts, the
// session kept for the next launch, and the one clock that slides the window and retries failed
// discoveries. Views read and call the three models; this object decides nothing else.
// Confined to the main thread.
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
        // Null: nothing is read or kept (a run that must read nothing saved).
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
        // A run without a window (a picture, an export, a list), beside which a window may be
        // running: it reads the workspace, the kept resources, the settings and the keychain,
        // and never writes any of them (a running instance owns them); its time range is what
        // it is told, never what a window remembered; and its window does not slide.
        bool headless = false;
        // Whether reads are sent again when Google says "not now", and until when anything is
        // sent at all. The window sends each read once.
        RetryPolicy retries;
        // Credentials from a file for every account's reads, in place of the keychain (a report
        // on a machine without a desktop). Null: each account's own sign-in.
        std::shared_ptr<FileCredentials> credentials;

        // The user's own: saved files, keychain, build configuration, and Google's hosts unless
        // the process environment names stand-ins.
        static Environment standard(QNetworkAccessManager *network, std::function<void(const QUrl &)> openURL);
    };

    static constexpr std::chrono::seconds tickInterval = TimeRangeModel::tickInterval;

    explicit AppModel(Environment environment, QObject *parent = nullptr);
    ~AppModel() override;

    TimeRangeModel *time() const { return m_time; }
    ProjectsModel *projects() const { return m_projects; }
    AccountsModel *accounts() const { return m_accounts; }
    // Alerts, the overview and service health, kept in step with the projects and the time.
    OnCallModels *onCall() const { return m_onCall; }

    // Starts the discovery of every saved project and the 30-second clock (not for a headless
    // run, whose window stays where it started); only the first call counts.
    void start();
    // One turn of the clock: the window slides (unless paused) and failed discoveries are retried
    // when due.
    void tick();

    // Opens a page in the desktop's browser through the opener the environment handed in; nothing
    // without one.
    void openURL(const QUrl &url) const;

    const DemoSource &demo() const { return *m_demo; }
    QDateTime currentTime() const { return m_env.clock.now(); }
    const Clock &clock() const { return m_env.clock; }

private:
    Environment m_env;
    std::shared_ptr<DemoSource> m_demo;
    TimeRangeModel *m_time;
    AccountsModel *m_accounts;
    ProjectsModel *m_projects;
    SessionKeeper *m_session;
    OnCallModels *m_onCall;
    bool m_started = false;
};

} // namespace nbr
