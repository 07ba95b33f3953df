#include "FakeGoogle.h"

#include <QJsonDocument>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

namespace nbr::test {

QList<QByteArray> RecordedRequest::queryNames() const
{
    QList<QByteArray> names;
    for (const auto &item : query.split('&')) {
        if (!item.isEmpty())
            names.append(item.left(item.indexOf('=')));
    }
    return names;
}

QString RecordedRequest::queryValue(const QByteArray &name) const
{
    for (const auto &item : query.split('&')) {
        const auto eq = item.indexOf('=');
        if (eq >= 0 && item.left(eq) == name)
            return QString::fromUtf8(QByteArray::fromPercentEncoding(item.mid(eq + 1)));
    }
    return {};
}

QString RecordedRequest::metricType() const
{
    static const QRegularExpression metric(QStringLiteral("metric\\.type = \"([^\"]+)\""));
    return metric.match(queryValue("filter")).captured(1);
}

FakeResponse FakeResponse::json(const QJsonObject &object, int status)
{
    return raw(status, QJsonDocument(object).toJson(QJsonDocument::Compact));
}

FakeResponse FakeResponse::raw(int status, QByteArray body, QByteArray contentType)
{
    FakeResponse response;
    response.status = status;
    response.body = std::move(body);
    response.contentType = std::move(contentType);
    return response;
}

FakeResponse FakeResponse::googleError(int status, const QString &message)
{
    const QJsonObject error{{QStringLiteral("code"), status}, {QStringLiteral("message"), message},
        {QStringLiteral("status"), QStringLiteral("PERMISSION_DENIED")}};
    return json({{QStringLiteral("error"), error}}, status);
}

FakeResponse FakeResponse::html(int status, QByteArray body)
{
    return raw(status, std::move(body), "text/html; charset=UTF-8");
}

FakeResponse FakeResponse::redirect(const QUrl &location)
{
    auto response = raw(302, {}, "text/html");
    response.headers.append({"Location", location.toEncoded()});
    return response;
}

FakeResponse FakeResponse::neverEnding()
{
    FakeResponse response = raw(200, {});
    response.endless = true;
    return response;
}

FakeResponse FakeResponse::never()
{
    FakeResponse response;
    response.hang = true;
    return response;
}

FakeGoogle::FakeGoogle(QObject *parent)
    : QObject(parent)
{
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        qFatal("FakeGoogle cannot listen on 127.0.0.1");
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (auto *socket = m_server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                m_buffers.remove(socket);
                socket->deleteLater();
            });
        }
    });
}

FakeGoogle::~FakeGoogle()
{
    // Sockets outlive this object's members otherwise and would call back into them as they close.
    for (auto *socket : m_server.findChildren<QTcpSocket *>()) {
        socket->disconnect(this);
        delete socket;
    }
}

QUrl FakeGoogle::url() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()));
}

QList<RecordedRequest> FakeGoogle::requestsWhere(const std::function<bool(const RecordedRequest &)> &which) const
{
    QList<RecordedRequest> found;
    std::copy_if(m_requests.cbegin(), m_requests.cend(), std::back_inserter(found), which);
    return found;
}

void FakeGoogle::onReadyRead(QTcpSocket *socket)
{
    auto &buffer = m_buffers[socket];
    buffer += socket->readAll();
    while (true) {
        const auto headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        RecordedRequest request;
        const auto lines = buffer.left(headerEnd).split('\n');
        const auto requestLine = lines.value(0).trimmed().split(' ');
        request.method = requestLine.value(0);
        request.target = requestLine.value(1);
        const auto question = request.target.indexOf('?');
        request.path = question < 0 ? request.target : request.target.left(question);
        request.query = question < 0 ? QByteArray() : request.target.mid(question + 1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const auto colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        const auto length = request.header("Content-Length").toLongLong();
        if (buffer.size() < headerEnd + 4 + length)
            return;
        request.body = buffer.mid(headerEnd + 4, length);
        buffer.remove(0, headerEnd + 4 + length);
        m_requests.append(request);
        Q_EMIT requestReceived(request);
        respond(socket, request);
    }
}

void FakeGoogle::respond(QTcpSocket *socket, const RecordedRequest &request)
{
    FakeResponse response;
    const bool tokenRequest = request.path == "/token";
    std::optional<FakeResponse> refusal;
    if (m_queue.empty() && tokenRequest)
        refusal = m_oauth.checkClient(request);
    if (!m_queue.empty()) {
        response = std::move(m_queue.front());
        m_queue.pop_front();
    } else if (refusal) {
        response = *refusal;
    } else if (m_oauth.servesConsent() && request.path == "/o/oauth2/v2/auth") {
        response = m_oauth.consent(request);
    } else if (m_oauth.servesTokens() && tokenRequest) {
        response = m_oauth.token(request);
    } else if (m_handler) {
        response = m_handler(request);
    } else {
        response
            = FakeResponse::googleError(404, QStringLiteral("No fake answer for ") + QString::fromUtf8(request.path));
    }
    if (response.hang)
        return;
    if (response.delay.count() == 0)
        response.delay = m_latency;
    if (response.delay.count() > 0) {
        const QPointer<QTcpSocket> target(socket);
        auto later = response;
        later.delay = {};
        QTimer::singleShot(response.delay, this, [this, target, later] {
            if (target)
                write(target, later);
        });
        return;
    }
    write(socket, response);
}

void FakeGoogle::write(QTcpSocket *socket, const FakeResponse &response)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + " Fake\r\n";
    head += "Content-Type: " + response.contentType + "\r\n";
    if (!response.endless)
        head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    for (const auto &[name, value] : response.headers)
        head += name + ": " + value + "\r\n";
    head += "Connection: close\r\n\r\n";
    if (response.endless || response.trickleEvery.count() > 0) {
        socket->write(head);
        stream(socket, response);
        return;
    }
    if (response.bodyBytesSent >= 0) {
        socket->write(head + response.body.left(response.bodyBytesSent));
        if (!response.stall)
            socket->disconnectFromHost();
        return;
    }
    socket->write(head + response.body);
    socket->disconnectFromHost();
}

void FakeGoogle::stream(QTcpSocket *socket, const FakeResponse &response)
{
    const QPointer<QTcpSocket> target(socket);
    if (response.endless) {
        // As fast as the client takes it: whenever what is queued drains below a few megabytes,
        // top it up. A client that stops reading stops the flood (its kernel buffers fill).
        const auto topUp = [this, target] {
            static const QByteArray chunk(256 * 1024, ' ');
            while (target && target->state() == QAbstractSocket::ConnectedState
                && target->bytesToWrite() < 4 * 1024 * 1024) {
                target->write(chunk);
                m_streamedBytes += chunk.size();
            }
        };
        connect(socket, &QTcpSocket::bytesWritten, this, topUp);
        topUp();
        return;
    }
    auto *timer = new QTimer(socket);
    auto sent = std::make_shared<qsizetype>(0);
    const QByteArray body = response.body;
    timer->setInterval(response.trickleEvery);
    connect(timer, &QTimer::timeout, this, [this, target, timer, sent, body] {
        if (!target || target->state() != QAbstractSocket::ConnectedState) {
            timer->stop();
            return;
        }
        if (*sent >= body.size()) {
            timer->stop();
            target->disconnectFromHost();
            return;
        }
        target->write(body.mid(*sent, 1));
        ++*sent;
        ++m_streamedBytes;
    });
    timer->start();
}

} // namespace nbr::test
