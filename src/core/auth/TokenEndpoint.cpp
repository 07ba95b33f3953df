#include "auth/TokenEndpoint.h"

#include "Logging.h"
#include "auth/AuthError.h"
#include "net/NetworkError.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QNetworkAccessManager>

namespace nbr::TokenEndpoint {

QCoro::Task<Answer> post(QPointer<QNetworkAccessManager> session, QUrl url, ReplyLimits limits, QByteArray body)
{
    if (!session)
        throw NetworkError(QStringLiteral("The app is shutting down."));
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    request.setTransferTimeout(int(limits.deadline.count()));
    QElapsedTimer elapsed;
    elapsed.start();
    ReplyPtr reply(session->post(request, body));
    const ReplyBody answer = co_await readWithin(reply.get(), limits);
    // Past the deadline the reply was aborted, which httpStatus reports as a time-out.
    if (answer.end == ReplyEnd::tooLarge)
        throw AuthError::badResponse(QStringLiteral("answer too large"));
    const int status = loggedHttpStatus(*reply, lcAuth(), elapsed.elapsed());
    QJsonParseError parseError;
    const auto document = QJsonDocument::fromJson(answer.bytes, &parseError);
    // An overloaded or failing server often answers with a page of its own, not JSON; either way
    // it has not refused anything.
    if (status == 429 || status >= 500) {
        const auto description = document.object().value(QStringLiteral("error_description"));
        throw AuthError::unavailable(status, description.isString() ? description.toString() : QString());
    }
    if (parseError.error != QJsonParseError::NoError)
        throw AuthError::badResponse(parseError.errorString());
    if (!document.isObject())
        throw AuthError::badResponse(QStringLiteral("not JSON"));
    co_return Answer{status, document.object()};
}

} // namespace nbr::TokenEndpoint
