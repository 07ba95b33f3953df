#include "net/HttpReply.h"

#include "net/BodyBudget.h"
#include "net/NetworkError.h"

#include <QCoroNetworkReply>
#include <QTimer>

#include <memory>

namespace nbr {

namespace {
constexpr qint64 readBufferBytes = 256 * 1024;

// Failures of the connection itself (below the HTTP content and server error codes): the body
// that came with them is incomplete whatever the status line said.
bool isTransportFailure(QNetworkReply::NetworkError error)
{
    return (error > QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied)
        || error == QNetworkReply::ProtocolFailure;
}
} // namespace

namespace {
// What has arrived of one body so far, in the pieces it came in (so nothing is copied or grown
// while it arrives), and its share of the process's budget, given back when reading ends.
struct Arrival {
    QList<QByteArray> pieces;
    qint64 size = 0;
    ReplyEnd end = ReplyEnd::finished;

    ~Arrival() { BodyBudget::process().give(size); }

    QByteArray joined() const
    {
        QByteArray whole;
        whole.reserve(size);
        for (const auto &piece : pieces)
            whole += piece;
        return whole;
    }
};
} // namespace

QCoro::Task<ReplyBody> readWithin(QNetworkReply *reply, ReplyLimits limits)
{
    // Qt stops reading the socket while this much is waiting to be taken here; without a bound its
    // network thread buffers whatever the server sends, as fast as it comes, however busy this
    // thread is.
    reply->setReadBufferSize(readBufferBytes);
    auto arrival = std::make_shared<Arrival>();
    const auto stop = [reply, arrival](ReplyEnd why) {
        if (arrival->end == ReplyEnd::finished && reply->isRunning()) {
            arrival->end = why;
            reply->abort();
        }
    };
    const auto take = [reply, arrival, stop, max = limits.maxBodyBytes] {
        if (arrival->end != ReplyEnd::finished)
            return;
        QByteArray piece = reply->readAll();
        if (piece.isEmpty())
            return;
        if (arrival->size + piece.size() > max || !BodyBudget::process().take(piece.size())) {
            stop(ReplyEnd::tooLarge);
            return;
        }
        arrival->size += piece.size();
        arrival->pieces.append(std::move(piece));
    };
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, reply, [stop] { stop(ReplyEnd::deadlinePassed); });
    // A declared length over the cap ends the request before its body.
    const auto declared
        = QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, stop, max = limits.maxBodyBytes] {
              if (reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > max)
                  stop(ReplyEnd::tooLarge);
          });
    const auto arriving = QObject::connect(reply, &QNetworkReply::readyRead, reply, take);
    deadline.start(limits.deadline);
    if (!reply->isFinished())
        co_await qCoro(reply).waitForFinished(std::chrono::milliseconds(-1));
    take();
    ReplyBody body;
    body.end = arrival->end;
    if (body.end == ReplyEnd::finished)
        body.bytes = arrival->joined();
    // The pieces and their share of the budget go with this frame, not when Qt deletes the reply.
    QObject::disconnect(declared);
    QObject::disconnect(arriving);
    co_return body;
}

int httpStatus(const QNetworkReply &reply)
{
    const auto error = reply.error();
    const auto status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && !isTransportFailure(error))
        return status.toInt();
    // Qt reports an inactivity time-out as a cancelled transfer.
    if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError)
        throw NetworkError(QStringLiteral("Google did not answer in time."), NetworkError::Kind::timedOut);
    throw NetworkError(QStringLiteral("Could not reach Google: ") + reply.errorString());
}

QString requestLine(const QByteArray &method, const QUrl &url)
{
    return QString::fromLatin1(method) + u' ' + url.host() + url.path();
}

int loggedHttpStatus(const QNetworkReply &reply, const QLoggingCategory &log, qint64 milliseconds, const QString &note)
{
    const QString line
        = requestLine(reply.operation() == QNetworkAccessManager::PostOperation ? "POST" : "GET", reply.url());
    try {
        const int status = httpStatus(reply);
        qCDebug(log).noquote() << line << status << "in" << milliseconds << "ms" << note;
        return status;
    } catch (const Error &error) {
        qCDebug(log).noquote() << line << "failed after" << milliseconds << "ms:" << error.description();
        throw;
    }
}

} // namespace nbr
