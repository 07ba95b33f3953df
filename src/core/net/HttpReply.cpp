#include "net/HttpReply.h"

#include "net/NetworkError.h"

#include <QCoroNetworkReply>
#include <QTimer>

#include <memory>

namespace nbr {

namespace {
// Failures of the connection itself (below the HTTP content and server error codes): the body
// that came with them is incomplete whatever the status line said.
bool isTransportFailure(QNetworkReply::NetworkError error)
{
    return (error > QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied)
        || error == QNetworkReply::ProtocolFailure;
}
} // namespace

QCoro::Task<ReplyEnd> finishWithin(QNetworkReply *reply, ReplyLimits limits)
{
    auto end = std::make_shared<ReplyEnd>(ReplyEnd::finished);
    const auto stop = [reply, end](ReplyEnd why) {
        if (*end == ReplyEnd::finished && reply->isRunning()) {
            *end = why;
            reply->abort();
        }
    };
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, reply, [stop] { stop(ReplyEnd::deadlinePassed); });
    // A declared length over the cap ends the request before its body; otherwise the count of
    // bytes received so far does, at most one network read past the cap.
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
        [stop, max = limits.maxBodyBytes](qint64 received, qint64 total) {
            if (received > max || total > max)
                stop(ReplyEnd::tooLarge);
        });
    deadline.start(limits.deadline);
    if (!reply->isFinished())
        co_await qCoro(reply).waitForFinished(std::chrono::milliseconds(-1));
    co_return *end;
}

int httpStatus(const QNetworkReply &reply)
{
    const auto error = reply.error();
    const auto status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && !isTransportFailure(error))
        return status.toInt();
    // Qt reports an inactivity time-out as a cancelled transfer.
    if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError)
        throw NetworkError(QStringLiteral("Google did not answer in time."));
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
