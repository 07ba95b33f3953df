#pragma once

#include "net/HttpReply.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QPointer>
#include <QUrl>

class QNetworkAccessManager;

namespace nbr {

// Google's OAuth 2.0 token endpoint: one form POST and its answer. What the body and the answer
// carry (secrets, codes, assertions, tokens) is never written anywhere; only the outcome is logged.
namespace TokenEndpoint {

struct Answer {
    // The HTTP status (only 200 and Google's refusals, 4xx other than 429, come back here).
    int status = 0;
    QJsonObject json;
};

// Sends `body` (application/x-www-form-urlencoded) within `limits`. Throws NetworkError when no
// answer came; AuthError::unavailable for 429 and 5xx, whatever their body, so that a server in
// trouble is never taken for a refusal; AuthError::badResponse for an answer that is not a JSON
// object.
QCoro::Task<Answer> post(QPointer<QNetworkAccessManager> session, QUrl url, ReplyLimits limits, QByteArray body);

} // namespace TokenEndpoint
} // namespace nbr
