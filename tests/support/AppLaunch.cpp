#include "AppLaunch.h"

#include <QFile>
#include <QTest>

#include <csignal>
#include <unistd.h>

namespace nbr::test {

const QString AppLaunch::keychainService = QStringLiteral("dev.nimbrel.Nimbrel.google");

AppLaunch::AppLaunch(const AppHome &home, const QUrl &google, QString app, QString keychainTool)
    : m_home(home)
    , m_google(google)
    , m_app(std::move(app))
    , m_keychainTool(std::move(keychainTool))
{
}

QProcessEnvironment AppLaunch::environment() const
{
    auto env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"GNOME_KEYRING_CONTROL", "SSH_AUTH_SOCK", "DBUS_SESSION_BUS_ADDRESS",
             "NBR_IN_KEYRING_SESSION", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const QString variable = QString::fromLatin1(name);
        const bool bus = variable == u"DBUS_SESSION_BUS_ADDRESS" || variable == u"GNOME_KEYRING_CONTROL";
        if (!(m_sharedBus && bus))
            env.remove(variable);
    }
    env = m_home.environment(env, m_google);
    env.insert(m_extra);
    for (const auto &name : m_unset)
        env.remove(name);
    return env;
}

std::unique_ptr<QProcess> AppLaunch::start(
    const QStringList &arguments, const QMap<QString, QString> &secrets, bool keyring, const QStringList &wrapper) const
{
    QString script = QStringLiteral("set -e\n");
    const bool ownSession = keyring && !m_sharedBus;
    if (ownSession) {
        script += QStringLiteral("eval \"$(printf launch | gnome-keyring-daemon --unlock --components=secrets)\"\n"
                                 "export GNOME_KEYRING_CONTROL\n");
    }
    if (keyring) {
        for (auto it = secrets.cbegin(); it != secrets.cend(); ++it)
            script += QStringLiteral("printf '%s' '%1' | \"$NBR_KEYCHAIN_TOOL\" '%2' '%3'\n")
                          .arg(it.value(), keychainService, it.key());
    }
    if (ownSession && m_locked)
        script += QStringLiteral("gdbus call --session --dest org.freedesktop.secrets --object-path "
                                 "/org/freedesktop/secrets --method org.freedesktop.Secret.Service.Lock "
                                 "\"['/org/freedesktop/secrets/collection/login']\" >/dev/null\n");
    if (ownSession && !m_locked && !m_dumpPath.isEmpty()) {
        // The app runs as a child, so the keyring can be read in its session once it has ended.
        script += QStringLiteral("set +e\n\"$@\"\nstatus=$?\n: > '%1'\n").arg(m_dumpPath);
        for (const auto &account : m_dumpAccounts)
            script += QStringLiteral("printf '%s ' '%2' >> '%1'; \"$NBR_KEYCHAIN_TOOL\" --read '%3' '%2' >> '%1'\n")
                          .arg(m_dumpPath, account, keychainService);
        script += QStringLiteral("exit $status\n");
    } else {
        script += QStringLiteral("exec \"$@\"\n");
    }
    auto env = environment();
    if (!keyring) {
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        env.remove(QStringLiteral("GNOME_KEYRING_CONTROL"));
    }
    env.insert(QStringLiteral("NBR_KEYCHAIN_TOOL"), m_keychainTool);
    QStringList command{QStringLiteral("sh"), QStringLiteral("-c"), script, QStringLiteral("nimbrel")};
    if (ownSession)
        command = QStringList{QStringLiteral("dbus-run-session"), QStringLiteral("--")} + command;
    command += wrapper;
    command += m_app;
    command += arguments;

    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(env);
    // A group of its own, so that kill() reaches the app behind the shell and the session bus.
    process->setChildProcessModifier([] { ::setsid(); });
    process->start(command.takeFirst(), command);
    return process;
}

QMap<QString, QString> AppLaunch::readDump(const QString &path)
{
    QMap<QString, QString> items;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return items;
    for (const auto &line : file.readAll().split('\n')) {
        const auto pieces = line.trimmed().split(' ');
        if (pieces.size() == 2)
            items.insert(QString::fromUtf8(pieces[0]), QString::fromUtf8(pieces[1]));
    }
    return items;
}

QMap<QString, QString> AppLaunch::expectedDump(const QMap<QString, QString> &secrets, const QStringList &accounts)
{
    QMap<QString, QString> items;
    for (const auto &account : accounts)
        items.insert(account,
            secrets.contains(account) ? QString::fromLatin1(secrets.value(account).toUtf8().toBase64())
                                      : QStringLiteral("-"));
    return items;
}

AppRun AppLaunch::run(const QStringList &arguments, const QMap<QString, QString> &secrets, bool keyring,
    const QStringList &wrapper, int limitMSecs) const
{
    auto process = start(arguments, secrets, keyring, wrapper);
    return finish(*process, limitMSecs);
}

AppRun AppLaunch::finish(QProcess &process, int limitMSecs)
{
    AppRun run;
    // The fake Google lives in this process: keep its event loop turning while the app runs.
    if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, limitMSecs))
        kill(process);
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

void AppLaunch::kill(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    ::kill(-pid_t(process.processId()), SIGKILL);
    process.waitForFinished();
}

} // namespace nbr::test
