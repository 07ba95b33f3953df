#pragma once

#include "auth/Keychain.h"
#include "auth/OAuthClient.h"
#include "auth/PKCE.h"
#include "auth/TokenEndpoint.h"
#include "net/Endpoints.h"
#include "net/HttpReply.h"
#include "sources/Cancellation.h"
#include "values/Clock.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <memory>

class QNetworkAccessManager;

namespace nbr {

class AuthError;
class PendingRefresh;

// Google sign-in for an installed app (authorization code, loopback redirect, PKCE) and the
// tokens of every signed-in account: refresh tokens in the keychain, access tokens in memory.
// Runs on the main thread's event loop, so its operations never overlap except while awaiting.
// Hold it by std::shared_ptr: each call keeps it alive until the call completes.
class GoogleAuth : public std::enable_shared_from_this<GoogleAuth>
{
public:
    struct Access {
        QString token;
        QDateTime expires;
    };

    static const QStringList &scopes();

    GoogleAuth(Keychain keychain, QNetworkAccessManager *session, GoogleEndpoints endpoints = GoogleEndpoints::google(),
        Clock clock = {});

    // Runs the browser sign-in and returns the account (the ID token's e-mail address). openURL
    // must return at once.
    QCoro::Task<QString> signIn(OAuthClient client, std::function<void(const QUrl &)> openURL, CancelToken cancel = {});
    // The cached access token, or one fresh from Google. While a refresh of the account is on its
    // way, every caller waits for it and shares its outcome.
    QCoro::Task<QString> accessToken(QString account, OAuthClient client);
    // Forgets the account here and in the keychain; tells Google nothing.
    QCoro::Task<void> signOut(QString account);

    const Keychain &keychain() const { return m_keychain; }
    // Token requests get 60 s from sending and the usual cap on the body; tests shorten both.
    void setLimits(ReplyLimits limits) { m_limits = limits; }
    const ReplyLimits &limits() const { return m_limits; }
    // Off for a run that must leave the keychain as it found it (a report): a grant Google revoked
    // is then only reported, not deleted.
    void setWritesKeychain(bool writes) { m_writesKeychain = writes; }
    // Five minutes for the user to finish in the browser; tests shorten it.
    void setRedirectTimeout(std::chrono::milliseconds timeout) { m_redirectTimeout = timeout; }
    std::chrono::milliseconds redirectTimeout() const { return m_redirectTimeout; }

    static QUrl authorizationURL(const OAuthClient &client, const QString &redirect, const PKCE &pkce,
        const QString &state, const QUrl &endpoint);
    // Pairs sorted by name, values percent-encoded (letters, digits and -._~ stay).
    static QByteArray tokenRequestBody(const QMap<QString, QString> &form);
    static std::optional<QString> email(const QString &idToken);
    static AuthError denied(const QJsonObject &json);

private:
    QCoro::Task<TokenEndpoint::Answer> postRaw(QByteArray body);
    // Trades the stored refresh token for an access token and caches it.
    QCoro::Task<QString> refresh(QString account, OAuthClient client);
    QCoro::Task<QString> exchange(OAuthClient client, QString code, QString verifier, QString redirect);
    void cacheToken(const QString &account, const QString &token, const QJsonObject &answer);

    Keychain m_keychain;
    QPointer<QNetworkAccessManager> m_session;
    QUrl m_tokenEndpoint;
    QUrl m_authorizationEndpoint;
    Clock m_clock;
    ReplyLimits m_limits;
    std::chrono::milliseconds m_redirectTimeout = std::chrono::minutes(5);
    bool m_writesKeychain = true;
    QHash<QString, Access> m_cache;
    // The refresh on its way, per account.
    QHash<QString, std::shared_ptr<PendingRefresh>> m_refreshing;
};

} // namespace nbr
