#pragma once

#include "auth/CredentialsFile.h"
#include "net/Endpoints.h"
#include "net/HttpReply.h"
#include "values/Clock.h"

#include <QCoroTask>
#include <QDateTime>
#include <QPointer>

#include <memory>

class QNetworkAccessManager;

namespace nbr {

class PendingRefresh;

// Access tokens for the credentials of a file, for a report that runs where no keychain is
// unlocked: a user's consent is refreshed as the app refreshes its own accounts; a service
// account signs a short-lived assertion (RS256, with the system's libcrypto) and trades it at
// Google's token endpoint (the JWT bearer grant). Tokens are kept in memory for their lifetime;
// callers waiting at once share one request. Hold it by std::shared_ptr.
//
//   report ──accessToken()──▶ cached? ──no──▶ POST token endpoint
//                                              authorized_user: grant_type=refresh_token
//                                              service_account: grant_type=…:jwt-bearer,
//                                                assertion = RS256(iss, scope, aud, iat, exp)
class FileCredentials : public std::enable_shared_from_this<FileCredentials>
{
public:
    // What a service account asks for: reading monitoring data, nothing else.
    static const QString scope;
    // An assertion lives for the hour Google allows at most.
    static constexpr qint64 assertionSeconds = 3600;

    FileCredentials(CredentialsFile file, QNetworkAccessManager *session,
        GoogleEndpoints endpoints = GoogleEndpoints::google(), Clock clock = {});
    ~FileCredentials();

    const CredentialsFile &file() const { return m_file; }
    QString identity() const { return m_file.identity(); }
    void setLimits(ReplyLimits limits) { m_limits = limits; }

    QCoro::Task<QString> accessToken();
    // The signed assertion a service account sends at `now` (a test checks it; nothing logs it).
    QByteArray assertion(const QDateTime &now) const;

private:
    QCoro::Task<QString> fetch();

    CredentialsFile m_file;
    QPointer<QNetworkAccessManager> m_session;
    QUrl m_tokenEndpoint;
    Clock m_clock;
    ReplyLimits m_limits;
    QString m_token;
    QDateTime m_expires;
    std::shared_ptr<PendingRefresh> m_refreshing;
};

} // namespace nbr
