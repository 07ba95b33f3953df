#include "HttpReply.h"

#include "NetworkError.h"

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

} // namespace nbr
