#pragma once

#include <QCoroTask>
#include <QLoggingCategory>
#include <QNetworkReply>

#include <chrono>

#include <memory>

namespace nbr {

// A reply owned by the coroutine that sent it, released through the event loop.
struct DeleteLater {
    void operator()(QObject *object) const
    {
        if (object)
            object->deleteLater();
    }
};
using ReplyPtr = std::unique_ptr<QNetworkReply, DeleteLater>;

// Every request to Google has an end: an overall deadline from sending (however slowly bytes
// trickle in) and a cap on the body, so memory stays bounded while it arrives. The cap is above
// any page Google sends (100 000 points of a full view take about 20 MB); all bodies arriving at
// once share BodyBudget::process() besides.
struct ReplyLimits {
    std::chrono::milliseconds deadline{60'000};
    qint64 maxBodyBytes = 32LL * 1024 * 1024;
};

enum class ReplyEnd { finished, deadlinePassed, tooLarge };

struct ReplyBody {
    ReplyEnd end = ReplyEnd::finished;
    // What arrived, never more than the cap (empty when the cap ended the reply).
    QByteArray bytes;
};

// Reads the reply's body as it arrives until the reply finishes within the limits; past either it
// is aborted and the answer says which limit ended it. A reply aborted by someone else (a
// cancelled load) just finishes. Call it right after sending, before the event loop turns: it
// bounds what Qt may hold for the reply, so a server that streams faster than this thread reads
// (a busy machine, a long frame) fills at most a small buffer, never memory.
QCoro::Task<ReplyBody> readWithin(QNetworkReply *reply, ReplyLimits limits);

// The HTTP status of a finished reply. Throws NetworkError when no HTTP answer came back at all
// (no connection, a time-out, an abort).
int httpStatus(const QNetworkReply &reply);

// "GET host/path" for the logs: never the query, which carries the user's filters and page tokens,
// and never a header, which carries the token.
QString requestLine(const QByteArray &method, const QUrl &url);

// httpStatus, with one debug line in `log` either way: the request line, the status (or the
// failure) and the time it took, then `note`.
int loggedHttpStatus(
    const QNetworkReply &reply, const QLoggingCategory &log, qint64 milliseconds, const QString &note = {});

} // namespace nbr
