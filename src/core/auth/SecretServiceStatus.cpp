#include "auth/SecretServiceStatus.h"

#include <QtGlobal>

#ifdef Q_OS_LINUX
#include <QCoroDBusPendingReply>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingReply>
#include <QDBusVariant>
#endif

namespace nbr::SecretServiceStatus {

#ifdef Q_OS_LINUX
namespace {
const QString service = QStringLiteral("org.freedesktop.secrets");
} // namespace

QCoro::Task<std::optional<QString>> whyClosed()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        co_return QStringLiteral("no keyring is reachable: this process has no D-Bus session bus");
    QDBusPendingReply<bool> registered = bus.interface()->asyncCall(QStringLiteral("NameHasOwner"), service);
    co_await registered;
    if (registered.isError() || !registered.value())
        co_return QStringLiteral("no keyring is reachable: no Secret Service (such as GNOME Keyring) answers on "
                                 "the session bus");
    auto alias = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/secrets"),
        QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("ReadAlias"));
    alias << QStringLiteral("default");
    QDBusPendingReply<QDBusObjectPath> collection = bus.asyncCall(alias);
    co_await collection;
    if (collection.isError())
        co_return std::nullopt; // a Secret Service of another kind: nothing more to tell
    if (collection.value().path() == u"/")
        co_return QStringLiteral("the keyring has no default collection (it was never set up or unlocked in this "
                                 "session)");
    auto property = QDBusMessage::createMethodCall(
        service, collection.value().path(), QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    property << QStringLiteral("org.freedesktop.Secret.Collection") << QStringLiteral("Locked");
    QDBusPendingReply<QDBusVariant> locked = bus.asyncCall(property);
    co_await locked;
    if (!locked.isError() && locked.value().variant().toBool())
        co_return QStringLiteral("the keyring is locked (nobody unlocked it in this session)");
    co_return std::nullopt;
}
#else
QCoro::Task<std::optional<QString>> whyClosed()
{
    co_return std::nullopt;
}
#endif

} // namespace nbr::SecretServiceStatus
