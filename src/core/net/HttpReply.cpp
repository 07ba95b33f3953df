#include "HttpReply.h"

#include "NetworkError.h"

namespace nbr {

int httpStatus(const QNetworkReply &reply)
{
    const auto status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid())
        return status.toInt();
    const auto error = reply.error();
    // Qt reports an inactivity time-out as a cancelled transfer.
    if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError)
        throw NetworkError(QStringLiteral("Google did not answer in time."));
    throw NetworkError(QStringLiteral("Could not reach Google: ") + reply.errorString());
}

} // namespace nbr
