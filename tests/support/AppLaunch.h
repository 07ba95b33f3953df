#pragma once

#include "AppHome.h"

#include <QMap>
#include <QProcess>
#include <QStringList>

#include <memory>

namespace nbr::test {

struct AppRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Starts the built program as a user (or a report job) starts it: in the home of its own, against
// the fake Google, in a fresh keyring session of its own holding `secrets` (account → value), or
// with no session bus at all.
class AppLaunch
{
public:
    // `app` and `keychainTool` are the built programs' paths.
    AppLaunch(const AppHome &home, const QUrl &google, QString app, QString keychainTool);

    // The environment of the user's session, without its bus or display, pointed at the home and
    // the fake Google.
    QProcessEnvironment environment() const;
    // Sets one more variable for every launch (another endpoint, say).
    void setVariable(const QString &name, const QString &value) { m_extra.insert(name, value); }
    // Leaves a variable out of every launch.
    void unsetVariable(const QString &name) { m_unset.append(name); }
    // Runs the app on this process's own session bus (the tests' private one, whose keyring is
    // unlocked) instead of a fresh one: a service the test starts there, such as the fake
    // notification service, serves the app too. The secrets go into that keyring; `keyring` false
    // still means no session bus at all. Not with a locked keyring or a keychain dump.
    void setSharedSessionBus(bool shared) { m_sharedBus = shared; }
    // After storing the secrets, locks the keyring, as a session that nobody unlocked has it.
    void setKeyringLocked(bool locked) { m_locked = locked; }
    // After the app ends, and in its keyring session, writes what each of these accounts' items
    // holds to `path`, one line each: "<account> <base64 value>", or "<account> -" when there is
    // none. (Not with a locked keyring, which nobody could read.)
    void setKeychainDump(QString path, QStringList accounts)
    {
        m_dumpPath = std::move(path);
        m_dumpAccounts = std::move(accounts);
    }
    // What a dump file holds, by account ("-" for no item).
    static QMap<QString, QString> readDump(const QString &path);
    // The dump lines that `secrets` would give, had nothing changed them.
    static QMap<QString, QString> expectedDump(const QMap<QString, QString> &secrets, const QStringList &accounts);

    // Started and left running; `wrapper` (a program and its first arguments) runs the app, as
    // `time` would.
    std::unique_ptr<QProcess> start(const QStringList &arguments, const QMap<QString, QString> &secrets = {},
        bool keyring = true, const QStringList &wrapper = {}) const;
    // Started and waited for, up to `limit` (then killed), while this thread's events (the fake
    // Google's among them) keep being handled.
    AppRun run(const QStringList &arguments, const QMap<QString, QString> &secrets = {}, bool keyring = true,
        const QStringList &wrapper = {}, int limitMSecs = 90'000) const;
    // Waits for the process to end (killing it and everything it started after `limitMSecs`) and
    // collects what it said.
    static AppRun finish(QProcess &process, int limitMSecs);
    // Kills what was started and everything it started in turn: the app outlives a killed
    // dbus-run-session otherwise.
    static void kill(QProcess &process);

    static const QString keychainService;

private:
    const AppHome &m_home;
    QUrl m_google;
    QString m_app;
    QString m_keychainTool;
    QProcessEnvironment m_extra;
    QStringList m_unset;
    bool m_locked = false;
    bool m_sharedBus = false;
    QString m_dumpPath;
    QStringList m_dumpAccounts;
};

} // namespace nbr::test
