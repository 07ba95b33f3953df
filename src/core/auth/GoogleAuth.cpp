#include "auth/GoogleAuth.h"

#include "Logging.h"
#include "auth/AuthError.h"
#include "auth/LoopbackServer.h"
#include "auth/PendingRefresh.h"
#include "net/Endpoints.h"
#include "net/HttpReply.h"

#include <QCoroNetworkReply>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>
#include <QUuid>

#include <algorithm>

namespace nbr {

namespace {
// Refresh a minute early so a token never expires on its way to Google.
constexpr double expiryMarginSeconds = 60;
constexpr double defaultLifetimeSeconds = 3540;
constexpr double maxLifetimeSeconds = 366.0 * 86400;

QString stringMember(const QJsonObject &json, const char *name)
{
    const auto value = json.value(QLatin1String(name));
    return value.isString() ? value.toString() : QString();
}
} // namespace

const QStringList &GoogleAuth::scopes()
{
    static const QStringList list{QStringLiteral("openid"), QStringLiteral("email"),
        QStringLiteral("https://www.googleapis.com/auth/monitoring.read")};
    return list;
}

GoogleAuth::GoogleAuth(Keychain keychain, QNetworkAccessManager *session, GoogleEndpoints endpoints, Clock clock)
    : m_keychain(std::move(keychain))
    , m_session(session)
    , m_tokenEndpoint(std::move(endpoints.token))
    , m_authorizationEndpoint(std::move(endpoints.authorization))
    , m_clock(std::move(clock))
{
}

QUrl GoogleAuth::authorizationURL(
    const OAuthClient &client, const QString &redirect, const PKCE &pkce, const QString &state, const QUrl &endpoint)
{
    const QList<std::pair<QString, QString>> items{
        {QStringLiteral("client_id"), client.id},
        {QStringLiteral("redirect_uri"), redirect},
        {QStringLiteral("response_type"), QStringLiteral("code")},
        {QStringLiteral("scope"), scopes().join(u' ')},
        {QStringLiteral("code_challenge"), pkce.challenge},
        {QStringLiteral("code_challenge_method"), QStringLiteral("S256")},
        {QStringLiteral("access_type"), QStringLiteral("offline")},
        {QStringLiteral("prompt"), QStringLiteral("consent select_account")},
        {QStringLiteral("state"), state},
    };
    QByteArray query;
    for (const auto &[name, value] : items) {
        if (!query.isEmpty())
            query += '&';
        query += name.toLatin1() + '=' + QUrl::toPercentEncoding(value);
    }
    QUrl url = endpoint;
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return url;
}

QByteArray GoogleAuth::tokenRequestBody(const QMap<QString, QString> &form)
{
    QByteArray body;
    for (auto it = form.cbegin(); it != form.cend(); ++it) { // QMap iterates in name order
        if (!body.isEmpty())
            body += '&';
        body += it.key().toUtf8() + '=';
        for (const char32_t c : it.value().toUcs4()) {
            // Not QString::fromUcs4: it drops a leading U+FEFF as a byte-order mark.
            const QByteArray bytes = QStringView(QChar::fromUcs4(c)).toUtf8();
            const bool kept = QChar::isLetterOrNumber(c) || c == U'-' || c == U'.' || c == U'_' || c == U'~';
            if (kept) {
                body += bytes;
            } else {
                for (const char byte : bytes)
                    body += '%'
                        + QByteArray::number(static_cast<unsigned char>(byte), 16).toUpper().rightJustified(2, '0');
            }
        }
    }
    return body;
}

std::optional<QString> GoogleAuth::email(const QString &idToken)
{
    const auto pieces = idToken.split(u'.', Qt::SkipEmptyParts);
    if (pieces.size() < 2)
        return std::nullopt;
    QString payload = pieces[1];
    payload.replace(u'-', u'+').replace(u'_', u'/');
    while (payload.size() % 4 != 0)
        payload += u'=';
    const auto decoded = QByteArray::fromBase64Encoding(payload.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    const auto document = QJsonDocument::fromJson(*decoded);
    const auto email = document.object().value(QStringLiteral("email"));
    if (!document.isObject() || !email.isString())
        return std::nullopt;
    return email.toString();
}

AuthError GoogleAuth::denied(const QJsonObject &json)
{
    for (const char *name : {"error_description", "error"}) {
        const auto text = stringMember(json, name);
        if (json.value(QLatin1String(name)).isString())
            return AuthError::denied(text);
    }
    return AuthError::denied(QStringLiteral("unknown"));
}

QCoro::Task<TokenEndpoint::Answer> GoogleAuth::postRaw(QByteArray body)
{
    co_return co_await TokenEndpoint::post(m_session, m_tokenEndpoint, m_limits, std::move(body));
}

void GoogleAuth::cacheToken(const QString &account, const QString &token, const QJsonObject &answer)
{
    const auto expiresIn = answer.value(QStringLiteral("expires_in"));
    // A lifetime beyond any real one must not overflow the instant: a year either way is plenty.
    // (JSON numbers are finite, so there is no NaN to guard against.)
    const double lifetime
        = std::clamp(expiresIn.isDouble() ? expiresIn.toDouble() - expiryMarginSeconds : defaultLifetimeSeconds,
            -maxLifetimeSeconds, maxLifetimeSeconds);
    m_cache.insert(account, Access{token, m_clock.now().addMSecs(qint64(lifetime * 1000))});
}

QCoro::Task<QString> GoogleAuth::signIn(
    OAuthClient client, std::function<void(const QUrl &)> openURL, CancelToken cancel)
{
    const auto self = shared_from_this();
    if (!client.isComplete())
        throw AuthError::noClient();
    const PKCE pkce;
    const QString state = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    auto listener = std::make_unique<LoopbackServer>(state);
    // The listener closes on every way out, so its port never stays open.
    const auto closeListener = qScopeGuard([&listener] { listener->cancel(); });
    const quint16 port = co_await listener->start();
    const QString redirect = QStringLiteral("http://127.0.0.1:") + QString::number(port);
    qCDebug(lcAuth).noquote() << "sign-in: waiting for the browser on port" << port << "of"
                              << requestLine("GET", m_authorizationEndpoint);
    openURL(authorizationURL(client, redirect, pkce, state, m_authorizationEndpoint));

    const auto parameters = co_await listener->waitForRedirect(m_redirectTimeout, cancel);
    if (parameters.contains(QStringLiteral("error"))) {
        qCWarning(lcAuth).noquote() << "sign-in: Google answered" << parameters.value(QStringLiteral("error"));
        throw AuthError::denied(parameters.value(QStringLiteral("error")));
    }
    if (parameters.value(QStringLiteral("state")) != state || !parameters.contains(QStringLiteral("code")))
        throw AuthError::badResponse(QStringLiteral("state or code missing"));
    const QString code = parameters.value(QStringLiteral("code"));
    qCDebug(lcAuth) << "sign-in: the browser came back with a code; exchanging it";
    co_return co_await exchange(client, code, pkce.verifier, redirect);
}

QCoro::Task<QString> GoogleAuth::exchange(OAuthClient client, QString code, QString verifier, QString redirect)
{
    const QMap<QString, QString> form{
        {QStringLiteral("client_id"), client.id},
        {QStringLiteral("client_secret"), client.secret},
        {QStringLiteral("code"), code},
        {QStringLiteral("code_verifier"), verifier},
        {QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
        {QStringLiteral("redirect_uri"), redirect},
    };
    const TokenEndpoint::Answer answer = co_await postRaw(tokenRequestBody(form));
    if (answer.status != 200)
        throw denied(answer.json);
    const auto refreshToken = stringMember(answer.json, "refresh_token");
    const auto accessToken = stringMember(answer.json, "access_token");
    const auto idToken = stringMember(answer.json, "id_token");
    const auto account = email(idToken);
    if (refreshToken.isNull() || accessToken.isNull() || idToken.isNull() || !account)
        throw AuthError::badResponse(QStringLiteral("tokens missing"));
    co_await m_keychain.set(refreshToken, *account);
    cacheToken(*account, accessToken, answer.json);
    co_return *account;
}

QCoro::Task<QString> GoogleAuth::accessToken(QString account, OAuthClient client)
{
    const auto self = shared_from_this();
    const auto cached = m_cache.constFind(account);
    if (cached != m_cache.cend() && cached->expires > m_clock.now())
        co_return cached->token;
    // At start-up every card and every discovery probe of every project asks at once; Google
    // rate-limits its token endpoint, so they all wait for one refresh and share what it brings.
    const std::shared_ptr<PendingRefresh> running = m_refreshing.value(account);
    if (running) {
        const QString shared = co_await running->outcome();
        co_return shared;
    }
    const auto pending = std::make_shared<PendingRefresh>();
    m_refreshing.insert(account, pending);
    std::optional<QString> token;
    std::exception_ptr failure;
    try {
        token = co_await refresh(account, client);
    } catch (...) {
        failure = std::current_exception();
    }
    // Gone first, so a request that the outcome wakes and that asks again finds the cache (or,
    // after a failure, starts a fresh attempt) instead of this finished refresh.
    if (m_refreshing.value(account) == pending)
        m_refreshing.remove(account);
    if (token)
        pending->succeed(*token);
    else
        pending->fail(failure);
    const QString outcome = co_await pending->outcome();
    co_return outcome;
}

QCoro::Task<QString> GoogleAuth::refresh(QString account, OAuthClient client)
{
    // A secret store that does not answer is reported as such, not as a signed-out account.
    const std::optional<QString> refreshToken = co_await m_keychain.read(account);
    if (!refreshToken) {
        // A locked keyring that nobody can unlock here (a report from cron) says "no such item".
        if (const auto reason = co_await Keychain::whyClosed())
            throw KeychainError::closed(*reason);
        throw AuthError::notSignedIn(account);
    }
    const QMap<QString, QString> form{
        {QStringLiteral("client_id"), client.id},
        {QStringLiteral("client_secret"), client.secret},
        {QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
        {QStringLiteral("refresh_token"), *refreshToken},
    };
    qCDebug(lcAuth).noquote() << "refreshing the access token of" << account;
    const TokenEndpoint::Answer answer = co_await postRaw(tokenRequestBody(form));
    if (answer.status == 200) {
        const auto token = answer.json.value(QStringLiteral("access_token"));
        if (!token.isString())
            throw AuthError::notSignedIn(account);
        cacheToken(account, token.toString(), answer.json);
        co_return token.toString();
    }
    if (stringMember(answer.json, "error") == u"invalid_grant") {
        // Google revoked this grant. Forget it, unless a newer sign-in already stored another one;
        // a store that cannot say which one it holds is reported rather than guessed at.
        // A run that leaves the keychain alone (a report) only says so.
        const std::optional<QString> stored = co_await m_keychain.read(account);
        if (stored == refreshToken) {
            if (m_writesKeychain)
                co_await m_keychain.remove(account);
            m_cache.remove(account);
        }
        throw AuthError::notSignedIn(account);
    }
    throw denied(answer.json);
}

QCoro::Task<void> GoogleAuth::signOut(QString account)
{
    const auto self = shared_from_this();
    m_cache.remove(account);
    co_await m_keychain.remove(account);
}

} // namespace nbr
