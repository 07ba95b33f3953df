// A stand-in for the desktop's notification service, for tests and scripts on a private session
// bus (scripts/with-keyring makes one). It owns org.freedesktop.Notifications, writes one JSON
// line to standard output for every Notify call, and takes commands on standard input:
//   invoke <id> <action>    emits ActionInvoked(id, action), as when the user presses a button
//   close <id> <reason>     emits NotificationClosed(id, reason)
// It prints "ready" once it owns the name, and ends when its input ends.
//
//   scripts/with-keyring bash -c 'build/default/tests/support/nbr-fake-notifications & ...'

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>
#include <QVariantMap>

#include <cstdio>

class NotificationService : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    using QObject::QObject;

public Q_SLOTS:
    uint Notify(const QString &app, uint replaces, const QString &icon, const QString &summary, const QString &body,
        const QStringList &actions, const QVariantMap &hints, int timeout)
    {
        const uint id = replaces ? replaces : ++m_last;
        QJsonObject hintsJson;
        for (auto it = hints.constBegin(); it != hints.constEnd(); ++it) {
            const auto &value = it.value();
            if (value.typeId() == QMetaType::QString)
                hintsJson.insert(it.key(), value.toString());
            else if (value.canConvert<int>())
                hintsJson.insert(it.key(), value.toInt());
            else
                hintsJson.insert(it.key(), QString::fromLatin1(value.typeName()));
        }
        const QJsonObject line{{QStringLiteral("id"), int(id)}, {QStringLiteral("app"), app},
            {QStringLiteral("icon"), icon}, {QStringLiteral("summary"), summary}, {QStringLiteral("body"), body},
            {QStringLiteral("actions"), QJsonArray::fromStringList(actions)}, {QStringLiteral("hints"), hintsJson},
            {QStringLiteral("timeout"), timeout}};
        std::fputs(QJsonDocument(line).toJson(QJsonDocument::Compact).constData(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
        return id;
    }

    void CloseNotification(uint id) { Q_EMIT NotificationClosed(id, 3); }

    QStringList GetCapabilities() { return {QStringLiteral("actions"), QStringLiteral("body")}; }

    QString GetServerInformation(QString &vendor, QString &version, QString &specVersion)
    {
        vendor = QStringLiteral("Nimbrel tests");
        version = QStringLiteral("1");
        specVersion = QStringLiteral("1.2");
        return QStringLiteral("nbr-fake-notifications");
    }

Q_SIGNALS:
    void ActionInvoked(uint id, const QString &action);
    void NotificationClosed(uint id, uint reason);

private:
    uint m_last = 0;
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    auto bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        std::fprintf(stderr, "nbr-fake-notifications: no session bus: %s\n", qPrintable(bus.lastError().message()));
        return 1;
    }
    NotificationService service;
    if (!bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &service,
            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals)
        || !bus.registerService(QStringLiteral("org.freedesktop.Notifications"))) {
        std::fprintf(stderr, "nbr-fake-notifications: %s\n", qPrintable(bus.lastError().message()));
        return 1;
    }
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly | QIODevice::Text))
        return 1;
    QSocketNotifier commands(0, QSocketNotifier::Read);
    QObject::connect(&commands, &QSocketNotifier::activated, &app, [&] {
        const QByteArray line = input.readLine();
        if (line.isEmpty()) {
            app.quit();
            return;
        }
        const auto words = line.simplified().split(' ');
        if (words.value(0) == "invoke" && words.size() == 3)
            Q_EMIT service.ActionInvoked(words[1].toUInt(), QString::fromUtf8(words[2]));
        else if (words.value(0) == "close" && words.size() == 3)
            Q_EMIT service.NotificationClosed(words[1].toUInt(), words[2].toUInt());
        else if (words.value(0) == "quit")
            app.quit();
    });
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    return app.exec();
}

#include "fake_notifications.moc"
