#include "FakeOAuth.h"

#include "FakeGoogle.h"
#include "TestKeys.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonDocument>
#include <QUrl>
#include <QUrlQuery>

namespace nbr::test {

namespace {
FakeResponse oauthError(int status, const QString &error, const QString &description)
{
    return FakeResponse::json(
        {{QStringLiteral("error"), error}, {QStringLiteral("error_description"), description}}, status);
}
} // namespace

const QString FakeOAuth::jwtBearer = QStringLiteral("urn:ietf:params:oauth:grant-type:jwt-bearer");

void FakeOAuth::registerServiceAccount(QString email, QByteArray publicPem, QString audience)
{
    m_serviceAccounts.insert(std::move(email), {std::move(publicPem), std::move(audience)});
}

std::variant<QString, FakeResponse> FakeOAuth::checkAssertion(const QString &assertion)
{
    const auto badSignature
        = oauthError(400, QStringLiteral("invalid_grant"), QStringLiteral("Invalid JWT Signature."));
    const auto pieces = assertion.toLatin1().split('.');
    if (pieces.size() != 3)
        return oauthError(400, QStringLiteral("invalid_request"), QStringLiteral("Malformed JWT."));
    const auto decoded = [](const QByteArray &piece) {
        return QJsonDocument::fromJson(QByteArray::fromBase64(piece, QByteArray::Base64UrlEncoding)).object();
    };
    const QJsonObject header = decoded(pieces[0]);
    const QJsonObject claims = decoded(pieces[1]);
    if (header.value(QStringLiteral("alg")).toString() != u"RS256")
        return badSignature;
    const QString issuer = claims.value(QStringLiteral("iss")).toString();
    const auto account = m_serviceAccounts.constFind(issuer);
    if (account == m_serviceAccounts.cend())
        return oauthError(400, QStringLiteral("invalid_grant"), QStringLiteral("Invalid grant: account not found"));
    const QByteArray signature = QByteArray::fromBase64(pieces[2], QByteArray::Base64UrlEncoding);
    if (!verifyRs256(account->publicPem, pieces[0] + '.' + pieces[1], signature))
        return badSignature;
    if (claims.value(QStringLiteral("aud")).toString() != account->audience)
        return oauthError(400, QStringLiteral("invalid_grant"), QStringLiteral("Invalid JWT: Failed audience check."));
    if (claims.value(QStringLiteral("scope")).toString().trimmed().isEmpty())
        return oauthError(
            400, QStringLiteral("invalid_scope"), QStringLiteral("Invalid OAuth scope or ID token audience provided."));
    // An hour at most, issued no later than a few minutes from now, not yet expired.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const auto issued = claims.value(QStringLiteral("iat"));
    const auto expires = claims.value(QStringLiteral("exp"));
    if (!issued.isDouble() || !expires.isDouble() || expires.toInteger() <= now || issued.toInteger() > now + 300
        || expires.toInteger() <= issued.toInteger() || expires.toInteger() - issued.toInteger() > 3600)
        return oauthError(400, QStringLiteral("invalid_grant"),
            QStringLiteral("Invalid JWT: Token must be a short-lived token (60 minutes) and in a reasonable "
                           "timeframe. Check your iat and exp values in the JWT claim."));
    m_accepted.append(claims);
    return issuer;
}

void FakeOAuth::registerClient(QString id, QString secret)
{
    m_client = {std::move(id), std::move(secret)};
}

void FakeOAuth::serveConsent(QString email, QString consentError)
{
    m_email = std::move(email);
    m_consentError = std::move(consentError);
}

void FakeOAuth::issueRefreshToken(QString refreshToken, QString email)
{
    m_refreshTokens.insert(std::move(refreshToken), std::move(email));
}

void FakeOAuth::revoke(const QString &refreshToken)
{
    m_refreshTokens.remove(refreshToken);
}

QMap<QString, QString> FakeOAuth::form(const QByteArray &body)
{
    QMap<QString, QString> fields;
    for (const auto &pair : body.split('&')) {
        if (pair.isEmpty())
            continue;
        const auto eq = pair.indexOf('=');
        const QByteArray name = eq < 0 ? pair : pair.left(eq);
        const QByteArray value = eq < 0 ? QByteArray() : pair.mid(eq + 1);
        fields.insert(QString::fromUtf8(QByteArray::fromPercentEncoding(name)),
            QString::fromUtf8(QByteArray::fromPercentEncoding(QByteArray(value).replace('+', ' '))));
    }
    return fields;
}

QString FakeOAuth::idTokenFor(const QString &email)
{
    const auto payload
        = QJsonDocument(QJsonObject{{QStringLiteral("email"), email}, {QStringLiteral("sub"), QStringLiteral("1")}})
              .toJson(QJsonDocument::Compact);
    return QStringLiteral("eyJhbGciOiJSUzI1NiJ9.")
        + QString::fromLatin1(payload.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals))
        + QStringLiteral(".signature");
}

FakeResponse FakeOAuth::consent(const RecordedRequest &request)
{
    const QUrlQuery query(QString::fromLatin1(request.query));
    const auto item = [&](const char *name) { return query.queryItemValue(QLatin1String(name), QUrl::FullyDecoded); };
    const QUrl redirect(item("redirect_uri"));
    // Google shows its own error page, and never redirects, for a request it cannot trust.
    if (!m_email || (m_client && item("client_id") != m_client->first))
        return FakeResponse::html(401, "Error 401: invalid_client");
    if (redirect.scheme() != u"http" || redirect.host() != u"127.0.0.1" || redirect.port() <= 0)
        return FakeResponse::html(400, "Error 400: redirect_uri_mismatch");
    if (item("response_type") != u"code" || item("code_challenge_method") != u"S256"
        || item("code_challenge").isEmpty())
        return FakeResponse::html(400, "Error 400: invalid_request");

    QUrlQuery back;
    if (!m_consentError.isEmpty()) {
        back.addQueryItem(QStringLiteral("error"), m_consentError);
    } else {
        const QString code = QStringLiteral("4/0Afake") + QString::number(++m_issued);
        m_codes.insert(code, Grant{item("client_id"), item("redirect_uri"), item("code_challenge"), *m_email});
        back.addQueryItem(QStringLiteral("code"), code);
        back.addQueryItem(QStringLiteral("scope"), item("scope"));
    }
    // The state comes back exactly as it went out, as Google does.
    back.addQueryItem(QStringLiteral("state"), item("state"));
    QUrl target = redirect;
    target.setQuery(back);
    return FakeResponse::redirect(target);
}

std::optional<FakeResponse> FakeOAuth::checkClient(const RecordedRequest &request) const
{
    const auto fields = form(request.body);
    // An assertion authenticates itself: no client takes part.
    if (fields.value(QStringLiteral("grant_type")) == jwtBearer)
        return std::nullopt;
    // Desktop clients have a secret, and Google insists on it.
    if (fields.value(QStringLiteral("client_secret")).isEmpty())
        return oauthError(400, QStringLiteral("invalid_request"), QStringLiteral("client_secret is missing."));
    if (m_client
        && (fields.value(QStringLiteral("client_id")) != m_client->first
            || fields.value(QStringLiteral("client_secret")) != m_client->second))
        return oauthError(401, QStringLiteral("invalid_client"), QStringLiteral("Unauthorized"));
    return std::nullopt;
}

FakeResponse FakeOAuth::token(const RecordedRequest &request)
{
    if (auto refusal = checkClient(request))
        return *refusal;
    const auto fields = form(request.body);
    const QString grantType = fields.value(QStringLiteral("grant_type"));
    QString email;
    QJsonObject answer;
    if (grantType == u"authorization_code") {
        const auto grant = m_codes.take(fields.value(QStringLiteral("code"))); // a code works once
        if (grant.email.isEmpty() || grant.clientID != fields.value(QStringLiteral("client_id")))
            return oauthError(400, QStringLiteral("invalid_grant"), QStringLiteral("Malformed auth code."));
        if (grant.redirect != fields.value(QStringLiteral("redirect_uri")))
            return oauthError(400, QStringLiteral("redirect_uri_mismatch"), QStringLiteral("Bad Request"));
        const QByteArray challenge = QCryptographicHash::hash(
            fields.value(QStringLiteral("code_verifier")).toUtf8(), QCryptographicHash::Sha256)
                                         .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
        if (QString::fromLatin1(challenge) != grant.challenge)
            return oauthError(400, QStringLiteral("invalid_grant"), QStringLiteral("Invalid code verifier."));
        email = grant.email;
        const QString refreshToken = QStringLiteral("1//fake-refresh-") + QString::number(++m_issued);
        m_refreshTokens.insert(refreshToken, email);
        answer.insert(QStringLiteral("refresh_token"), refreshToken);
        answer.insert(QStringLiteral("id_token"), idTokenFor(email));
    } else if (grantType == jwtBearer) {
        auto checked = checkAssertion(fields.value(QStringLiteral("assertion")));
        if (auto *refusal = std::get_if<FakeResponse>(&checked))
            return *refusal;
        email = std::get<QString>(checked);
    } else if (grantType == u"refresh_token") {
        email = m_refreshTokens.value(fields.value(QStringLiteral("refresh_token")));
        if (email.isEmpty())
            return oauthError(
                400, QStringLiteral("invalid_grant"), QStringLiteral("Token has been expired or revoked."));
    } else {
        return oauthError(
            400, QStringLiteral("unsupported_grant_type"), QStringLiteral("Invalid grant_type: ") + grantType);
    }
    answer.insert(QStringLiteral("access_token"), QString(QStringLiteral("ya29.fake-") + QString::number(++m_issued)));
    answer.insert(QStringLiteral("expires_in"), 3599);
    answer.insert(QStringLiteral("token_type"), QStringLiteral("Bearer"));
    answer.insert(
        QStringLiteral("scope"), QStringLiteral("openid email https://www.googleapis.com/auth/monitoring.read"));
    return FakeResponse::json(answer);
}

} // namespace nbr::test
