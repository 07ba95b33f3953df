#include "auth/LoopbackServer.h"

#include "auth/AuthError.h"
#include "net/NetworkError.h"

#include <QCoroSignal>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>

namespace nbr {

namespace {
constexpr qint64 maxRequestBytes = 16384;
constexpr std::chrono::seconds answerTimeout{10};

const QString signedInPage = QStringLiteral("Signed in. You can close this tab and go back to Nimbrel.");
const QString unfinishedPage = QStringLiteral("Sign-in did not finish. You can close this tab.");
const QString foreignPage = QStringLiteral("This link is not for the current sign-in.");
} // namespace

LoopbackServer::LoopbackServer(QString expectedState, QObject *parent)
    : QObject(parent)
    , m_expectedState(std::move(expectedState))
{
    m_timeout.setSingleShot(true);
    connect(&m_timeout, &QTimer::timeout, this, [this] { fail(std::make_exception_ptr(AuthError::cancelled())); });
    connect(&m_listener, &QTcpServer::newConnection, this, [this] {
        while (auto *socket = m_listener.nextPendingConnection()) {
            // Not the server's child: an answer on its way outlives the server (the browser still
            // gets its page when the sign-in ends at once, as after a refused consent).
            socket->setParent(nullptr);
            m_unanswered.append(socket);
            handle(socket);
        }
    });
}

LoopbackServer::~LoopbackServer()
{
    m_listener.close();
    // Connections not read yet are cancelled; answered ones finish on their own.
    for (const auto &socket : std::as_const(m_unanswered)) {
        if (socket) {
            socket->abort();
            socket->deleteLater();
        }
    }
}

QByteArray LoopbackServer::response(const QByteArray &status, const QString &body)
{
    const QByteArray page = "<!doctype html><meta charset=utf-8><title>Nimbrel</title><body style=\"font: 15px "
                            "system-ui, Cantarell, 'Noto Sans', 'DejaVu Sans', sans-serif; margin: 3em\">"
        + body.toUtf8() + "</body>";
    return "HTTP/1.1 " + status + "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: "
        + QByteArray::number(page.size()) + "\r\nConnection: close\r\n\r\n" + page;
}

QCoro::Task<quint16> LoopbackServer::start()
{
    if (m_settled)
        throw AuthError::cancelled();
    if (!m_listener.isListening() && !m_listener.listen(QHostAddress::LocalHost, 0))
        throw NetworkError(QStringLiteral("Could not listen for the sign-in: ") + m_listener.errorString());
    co_return m_listener.serverPort();
}

QCoro::Task<LoopbackServer::Parameters> LoopbackServer::waitForRedirect(
    std::chrono::milliseconds timeout, CancelToken cancel)
{
    if (m_waiting)
        throw AuthError::cancelled();
    if (!m_settled) {
        m_waiting = true;
        m_timeout.start(timeout);
        const auto onCancel = cancel.onCancel(this, [this] { this->cancel(); });
        if (cancel.isCancelled())
            this->cancel();
        if (!m_settled)
            co_await qCoro(this, &LoopbackServer::settled);
        disconnect(onCancel);
        m_waiting = false;
    }
    if (m_error)
        std::rethrow_exception(m_error);
    // A copy: QCoro's co_return moves from any non-const lvalue, and the outcome must stay for later waiters.
    co_return Parameters(m_parameters);
}

void LoopbackServer::cancel()
{
    fail(std::make_exception_ptr(AuthError::cancelled()));
}

LoopbackServer::Judgement LoopbackServer::judge(const QByteArray &bytes, const QString &expectedState)
{
    QString text = QString::fromUtf8(bytes);
    if (text.contains(QChar::ReplacementCharacter))
        text.clear();
    QString requestLine;
    for (const auto &piece : text.split(QStringLiteral("\r\n"))) {
        if (!piece.isEmpty()) {
            requestLine = piece;
            break;
        }
    }
    // Browsers send one space between the parts; tolerate more.
    const QString target = requestLine.split(u' ', Qt::SkipEmptyParts).value(1);
    const QUrl url(QStringLiteral("http://127.0.0.1") + target, QUrl::StrictMode);
    const auto items
        = url.isValid() ? QUrlQuery(url).queryItems(QUrl::FullyDecoded) : QList<std::pair<QString, QString>>{};

    const auto named = [&](const char *name) {
        return std::any_of(
            items.cbegin(), items.cend(), [&](const auto &item) { return item.first == QLatin1String(name); });
    };
    if (!named("code") && !named("error"))
        return {response("404 Not Found", QString()), std::nullopt};
    Parameters parameters;
    for (const auto &[name, value] : items)
        parameters.insert(name, value);
    if (!parameters.contains(QStringLiteral("state")) || parameters.value(QStringLiteral("state")) != expectedState)
        return {response("400 Bad Request", foreignPage), std::nullopt};
    const QString page = parameters.contains(QStringLiteral("code")) ? signedInPage : unfinishedPage;
    return {response("200 OK", page), parameters};
}

void LoopbackServer::handle(QTcpSocket *socket)
{
    // One read, judged on its own: a request line cut short is not waited for.
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
        socket->disconnect(this);
        const auto judgement = judge(socket->read(maxRequestBytes), m_expectedState);
        m_unanswered.removeAll(socket);
        connect(socket, &QTcpSocket::bytesWritten, socket, [socket] {
            if (socket->bytesToWrite() == 0)
                socket->disconnectFromHost();
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // A peer that never takes its answer does not keep the socket for ever.
        QTimer::singleShot(answerTimeout, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        socket->write(judgement.answer);
        if (judgement.outcome)
            finish(*judgement.outcome);
    });
}

void LoopbackServer::finish(Parameters parameters)
{
    if (m_settled)
        return;
    m_parameters = std::move(parameters);
    m_settled = true;
    stopListening();
    Q_EMIT settled();
}

void LoopbackServer::fail(std::exception_ptr error)
{
    if (m_settled)
        return;
    m_error = std::move(error);
    m_settled = true;
    stopListening();
    Q_EMIT settled();
}

void LoopbackServer::stopListening()
{
    m_timeout.stop();
    // Connections already accepted finish their own exchange.
    m_listener.close();
}

} // namespace nbr
