#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>
#include <variant>

namespace nbr::test {

struct RecordedRequest;
struct FakeResponse;

// Google's OAuth 2.0 endpoints as strict as the real ones, for the fake server: the consent page
// hands out a code bound to the client, the redirect and the PKCE challenge; the token endpoint
// refuses a missing or wrong client secret, an unknown, reused or foreign code, a wrong verifier
// or redirect, and refresh tokens it never issued or has revoked. A service account's assertion
// (the JWT bearer grant) is refused unless it is RS256, signed by that account's key, issued by
// it, meant for this endpoint, asks for a scope and lives at most an hour around now.
class FakeOAuth
{
public:
    // The one client the endpoints accept. Until it is set, any non-empty secret passes (tests
    // that script their own token answers), but a missing or empty one never does.
    // Consent needs serveConsent() as well.
    void registerClient(QString id, QString secret);
    // The consent page signs in `email`; with `consentError` it sends the browser back with that
    // error instead (the user pressed Cancel: "access_denied").
    void serveConsent(QString email, QString consentError = {});
    // A refresh token as if issued at an earlier sign-in.
    void issueRefreshToken(QString refreshToken, QString email);
    void revoke(const QString &refreshToken);
    // A service account whose assertions are accepted: signed by the private half of `publicPem`
    // (PEM), issued by `email`, for `audience` (this token endpoint's address).
    void registerServiceAccount(QString email, QByteArray publicPem, QString audience);

    bool servesConsent() const { return m_email.has_value(); }
    // With a registered client the token endpoint answers by itself; without one, a test's own
    // script does (past the secret check).
    bool servesTokens() const { return m_client.has_value() || !m_serviceAccounts.isEmpty(); }
    // The claims of every assertion accepted so far.
    const QList<QJsonObject> &acceptedAssertions() const { return m_accepted; }
    // The form of a token request, decoded.
    static QMap<QString, QString> form(const QByteArray &body);

    // The answer of the consent page (path /o/oauth2/v2/auth).
    FakeResponse consent(const RecordedRequest &request);
    // A refusal when the token request fails the client check; nothing when it passes.
    std::optional<FakeResponse> checkClient(const RecordedRequest &request) const;
    // The full token endpoint (path /token): code exchange and refresh.
    FakeResponse token(const RecordedRequest &request);

    static QString idTokenFor(const QString &email);
    static const QString jwtBearer; // the grant type of an assertion

private:
    // The account an assertion signs in, or Google's refusal.
    std::variant<QString, FakeResponse> checkAssertion(const QString &assertion);

    struct Grant {
        QString clientID;
        QString redirect;
        QString challenge;
        QString email;
    };

    std::optional<std::pair<QString, QString>> m_client;
    std::optional<QString> m_email;
    QString m_consentError;
    QHash<QString, Grant> m_codes;
    QHash<QString, QString> m_refreshTokens; // token → e-mail
    struct ServiceAccount {
        QByteArray publicPem;
        QString audience;
    };
    QHash<QString, ServiceAccount> m_serviceAccounts; // e-mail → key and audience
    QList<QJsonObject> m_accepted;
    int m_issued = 0;
};

} // namespace nbr::test
