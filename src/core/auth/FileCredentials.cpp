#include "auth/FileCredentials.h"

#include "Logging.h"
#include "auth/AuthError.h"
#include "auth/GoogleAuth.h"
#include "auth/PendingRefresh.h"
#include "auth/Rs256.h"
#include "auth/TokenEndpoint.h"

#include <QJsonObject>

#include <algorithm>

namespace nbr {

const QString FileCredentials::scope = QStringLiteral("https://www.googleapis.com/auth/monitoring.read");

namespace {
// Refresh a minute early so a token never expires on its way to Google.
constexpr double expiryMarginSeconds = 60;
constexpr double defaultLifetimeSeconds = 3540;
} // namespace

FileCredentials::FileCredentials(
    CredentialsFile file, QNetworkAccessManager *session, GoogleEndpoints endpoints, Clock clock)
    : m_file(std::move(file))
    , m_session(session)
    , m_tokenEndpoint(std::move(endpoints.token))
    , m_clock(std::move(clock))
{
}

FileCredentials::~FileCredentials()
{
    m_token.fill(u'\0');
}

QByteArray FileCredentials::assertion(const QDateTime &now) const
{
    const qint64 issued = now.toSecsSinceEpoch();
    QJsonObject header{
        {QStringLiteral("alg"), QStringLiteral("RS256")}, {QStringLiteral("typ"), QStringLiteral("JWT")}};
    if (!m_file.privateKeyID.isEmpty())
        header.insert(QStringLiteral("kid"), m_file.privateKeyID);
    // The audience is the endpoint the assertion is sent to; a token_uri in the file is not
    // followed, so a file cannot send a signed assertion anywhere else.
    const QJsonObject claims{{QStringLiteral("iss"), m_file.clientEmail}, {QStringLiteral("scope"), scope},
        {QStringLiteral("aud"), m_tokenEndpoint.toString()}, {QStringLiteral("iat"), issued},
        {QStringLiteral("exp"), issued + assertionSeconds}};
    return Rs256::signedJwt(header, claims, m_file.privateKey);
}

QCoro::Task<QString> FileCredentials::accessToken()
{
    const auto self = shared_from_this();
    if (!m_token.isEmpty() && m_expires > m_clock.now()) {
        // A copy: QCoro's co_return moves from a non-const lvalue, which would empty the cache.
        const QString cached = m_token;
        co_return cached;
    }
    if (const auto running = m_refreshing) {
        const QString shared = co_await running->outcome();
        co_return shared;
    }
    const auto pending = std::make_shared<PendingRefresh>();
    m_refreshing = pending;
    std::optional<QString> token;
    std::exception_ptr failure;
    try {
        token = co_await fetch();
    } catch (...) {
        failure = std::current_exception();
    }
    if (m_refreshing == pending)
        m_refreshing.reset();
    if (token)
        pending->succeed(*token);
    else
        pending->fail(failure);
    const QString outcome = co_await pending->outcome();
    co_return outcome;
}

QCoro::Task<QString> FileCredentials::fetch()
{
    QMap<QString, QString> form;
    if (m_file.type == CredentialsFile::Type::serviceAccount) {
        form.insert(QStringLiteral("grant_type"), QStringLiteral("urn:ietf:params:oauth:grant-type:jwt-bearer"));
        form.insert(QStringLiteral("assertion"), QString::fromLatin1(assertion(m_clock.now())));
    } else {
        form.insert(QStringLiteral("client_id"), m_file.clientID);
        form.insert(QStringLiteral("client_secret"), m_file.clientSecret);
        form.insert(QStringLiteral("grant_type"), QStringLiteral("refresh_token"));
        form.insert(QStringLiteral("refresh_token"), m_file.refreshToken);
    }
    qCDebug(lcAuth).noquote() << "asking for an access token with the credentials of" << identity();
    const TokenEndpoint::Answer answer
        = co_await TokenEndpoint::post(m_session, m_tokenEndpoint, m_limits, GoogleAuth::tokenRequestBody(form));
    const auto token = answer.json.value(QStringLiteral("access_token"));
    if (answer.status == 200 && token.isString()) {
        const auto expiresIn = answer.json.value(QStringLiteral("expires_in"));
        const double lifetime = std::clamp(
            expiresIn.isDouble() ? expiresIn.toDouble() - expiryMarginSeconds : defaultLifetimeSeconds, 0.0, 86400.0);
        m_token = token.toString();
        m_expires = m_clock.now().addMSecs(qint64(lifetime * 1000));
        const QString fresh = m_token;
        co_return fresh;
    }
    if (answer.status == 200)
        throw AuthError::badResponse(QStringLiteral("tokens missing"));
    const auto description = answer.json.value(QStringLiteral("error_description"));
    const auto error = answer.json.value(QStringLiteral("error"));
    throw AuthError::credentialsRefused(m_file.path,
        description.isString() ? description.toString()
            : error.isString() ? error.toString()
                               : QStringLiteral("unknown"));
}

} // namespace nbr
