#include "auth/AuthError.h"
#include "auth/GoogleAuth.h"
#include "auth/OAuthClient.h"
#include "auth/PKCE.h"

#include <QTest>
#include <QUrlQuery>

using namespace nbr;

class TestOAuth : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void pkceAppendixB()
    {
        const PKCE pkce(QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"));
        QCOMPARE(pkce.challenge, QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));
    }

    void generatedVerifiers()
    {
        QSet<QString> seen;
        for (int i = 0; i < 50; ++i) {
            const PKCE pkce;
            QCOMPARE(pkce.verifier.size(), 43);
            QCOMPARE(pkce.challenge.size(), 43);
            for (const char *bad : {"+", "/", "="}) {
                QVERIFY(!pkce.verifier.contains(QLatin1String(bad)));
                QVERIFY(!pkce.challenge.contains(QLatin1String(bad)));
            }
            seen.insert(pkce.verifier);
        }
        QCOMPARE(seen.size(), 50);
    }

    void clientCompleteness()
    {
        QVERIFY(OAuthClient({QStringLiteral("id"), QStringLiteral("secret")}).isComplete());
        QVERIFY(!OAuthClient({QStringLiteral("id"), QString()}).isComplete());
        QVERIFY(!OAuthClient({QString(), QStringLiteral("secret")}).isComplete());
        const OAuthClient client{QStringLiteral("a b"), QStringLiteral("c")};
        QCOMPARE(OAuthClient::fromJson(client.toJson()), client);
    }

    void errorTexts()
    {
        QCOMPARE(AuthError::notSignedIn(QStringLiteral("ops@example.com")).description(),
            QStringLiteral("ops@example.com is not signed in. Sign in again in Settings."));
        QCOMPARE(AuthError::denied(QStringLiteral("access_denied")).description(),
            QStringLiteral("Google did not allow the sign-in: access_denied"));
        QCOMPARE(AuthError::badResponse(QStringLiteral("not JSON")).description(),
            QStringLiteral("Google's answer could not be read: not JSON"));
        QCOMPARE(AuthError::noClient().description(),
            QStringLiteral("No Google sign-in client is set up. Add one in Settings."));
        QCOMPARE(AuthError::cancelled().description(), QStringLiteral("Sign-in was cancelled."));
    }

    void authorizationURL()
    {
        const PKCE pkce(QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"));
        const auto url = GoogleAuth::authorizationURL({QStringLiteral("123.apps"), QStringLiteral("s")},
            QStringLiteral("http://127.0.0.1:5555"), pkce, QStringLiteral("STATE-1"),
            QUrl(QStringLiteral("https://accounts.google.com/o/oauth2/v2/auth")));
        QCOMPARE(url.toString(QUrl::FullyEncoded),
            QStringLiteral("https://accounts.google.com/o/oauth2/v2/auth?client_id=123.apps"
                           "&redirect_uri=http%3A%2F%2F127.0.0.1%3A5555&response_type=code"
                           "&scope=openid%20email%20https%3A%2F%2Fwww.googleapis.com%2Fauth%2Fmonitoring.read"
                           "&code_challenge=E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"
                           "&code_challenge_method=S256&access_type=offline"
                           "&prompt=consent%20select_account&state=STATE-1"));
        // The secret never travels in the browser.
        QVERIFY(!url.toString().contains(u"client_secret"));
    }

    void tokenRequestBody()
    {
        const QMap<QString, QString> form{{"redirect_uri", "http://127.0.0.1:5555"}, {"code", "4/0Ab+c d"},
            {"client_id", "id"}, {"grant_type", "authorization_code"}, {"code_verifier", "v-._~"},
            {"client_secret", "sécret"}};
        QCOMPARE(GoogleAuth::tokenRequestBody(form),
            QByteArray("client_id=id&client_secret=sécret&code=4%2F0Ab%2Bc%20d&code_verifier=v-._~"
                       "&grant_type=authorization_code&redirect_uri=http%3A%2F%2F127.0.0.1%3A5555"));
        // Every character outside the kept set is encoded, a byte-order mark included.
        const QString mark(QChar(0xFEFF)); // (QString::fromUcs4 would drop a leading one)
        QCOMPARE(GoogleAuth::tokenRequestBody({{"code", mark + "a" + mark + QString::fromUcs4(U"\U0001F642")}}),
            QByteArray("code=%EF%BB%BFa%EF%BB%BF%F0%9F%99%82"));
    }

    void emailFromIDToken_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("email");
        const auto payload = [](const QByteArray &json) {
            return QString::fromLatin1(json.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
        };
        // {"email":"ab@c.de"} is 19 bytes: its base64 needs two "=" of padding.
        QTest::newRow("two padding") << "h." + payload(R"({"email":"ab@c.de"})") + ".sig"
                                     << "ab@c.de";
        QTest::newRow("url alphabet") << "h." + payload(R"({"email":"o?>~@example.com","n":"???"})") + ".s"
                                      << "o?>~@example.com";
        QTest::newRow("no email") << "h." + payload(R"({"sub":"1"})") + ".s" << QString();
        QTest::newRow("one piece") << "onlyone" << QString();
        QTest::newRow("not base64 json") << "h.!!!!.s" << QString();
        QTest::newRow("empty pieces dropped") << ".." + payload(R"({"email":"x@y.z"})") << QString();
    }

    void emailFromIDToken()
    {
        QFETCH(QString, token);
        QFETCH(QString, email);
        QCOMPARE(GoogleAuth::email(token).value_or(QString()), email);
    }

    void deniedReasons()
    {
        QCOMPARE(
            GoogleAuth::denied({{"error", "invalid_client"}, {"error_description", "The OAuth client was not found."}})
                .payload(),
            QStringLiteral("The OAuth client was not found."));
        QCOMPARE(GoogleAuth::denied({{"error", "invalid_request"}}).payload(), QStringLiteral("invalid_request"));
        QCOMPARE(GoogleAuth::denied({}).payload(), QStringLiteral("unknown"));
    }
};

QTEST_GUILESS_MAIN(TestOAuth)
#include "tst_oauth.moc"
