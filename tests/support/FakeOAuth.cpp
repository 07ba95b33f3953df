#include "FakeOAuth.h"

#include "FakeGoogle.h"

#include <QCryptographicHash>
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
