#include "SingleInstance.h"

#include "AppLogging.h"

#include <QDir>
#include <QLocalSocket>

namespace nbr {

namespace {
constexpr auto activateMessage = "activate\n";
}

SingleInstance::SingleInstance(const QString &folder, QObject *parent)
    : QObject(parent)
    , m_socketPath(QDir(folder).filePath(QStringLiteral("nimbrel.socket")))
    , m_lock(QDir(folder).filePath(QStringLiteral("nimbrel.lock")))
{
    // Only a lock whose process is gone is stale, however old it is.
    m_lock.setStaleLockTime(0);
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (auto *peer = m_server.nextPendingConnection()) {
            // The message may be in before the connection is handed over, or only with its end.
            const auto handle = [this, peer] {
                if (peer->property("handled").toBool() || !peer->bytesAvailable())
                    return;
                peer->setProperty("handled", true);
                if (peer->readAll().startsWith("activate"))
                    Q_EMIT activationRequested();
            };
            connect(peer, &QLocalSocket::readyRead, this, handle);
            connect(peer, &QLocalSocket::disconnected, this, [peer, handle] {
                handle();
                peer->deleteLater();
            });
            handle();
        }
    });
}

SingleInstance::~SingleInstance()
{
    m_server.close();
}

SingleInstance::Claim SingleInstance::claim()
{
    QDir().mkpath(QFileInfo(m_socketPath).absolutePath());
    if (m_lock.tryLock(0)) {
        // A socket file left by a killed instance would stop the listen.
        QLocalServer::removeServer(m_socketPath);
        m_server.setSocketOptions(QLocalServer::UserAccessOption);
        // Without the socket this instance still runs; a later launch just cannot hand over to it.
        if (!m_server.listen(m_socketPath))
            qCWarning(lcApp).noquote() << "cannot listen for later launches at" << m_socketPath << ':'
                                       << m_server.errorString();
        return Claim::first;
    }
    QLocalSocket running;
    running.connectToServer(m_socketPath);
    if (running.waitForConnected(2000)) {
        running.write(activateMessage);
        running.waitForBytesWritten(2000);
        running.disconnectFromServer();
        return Claim::handedOver;
    }
    return Claim::alone;
}

} // namespace nbr
