#include "AwaitTask.h"
#include "FakeGoogle.h"
#include "auth/AuthError.h"
#include "auth/GoogleAuth.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>
#include <QUrlQuery>
#include <QUuid>
#include <qt6keychain/keychain.h>

using namespace nbr;
using nbr::test::awaitTask;
using nbr::test::FakeGoogle;
using nbr::test::FakeResponse;
using nbr::test::RecordedRequest;

namespace {
const OAuthClient client{QStringLiteral("client-1.apps"), QStringLiteral("shh-secret")};
const QString account = QStringLiteral("ops@example.com");

// Writes bytes as they are, past Keychain::set, which only ever stores UTF-8 text.
void storeBytes(const QString &service, const QString &key, const QByteArray &bytes)
{
    QKeychain::WritePasswordJob job(service);
    job.setAutoDelete(false);
    job.setKey(key);
    job.setBinaryData(bytes);
    QSignalSpy finished(&job, &QKeychain::Job::finished);
    job.start();
    QVERIFY(finished.wait(10000));
    QCOMPARE(job.error(), QKeychain::NoError);
}

QString idTokenFor(const QString &email)
{
    const auto payload = QJsonDocument(QJsonObject{{"email", email}, {"sub", "1"}}).toJson(QJsonDocument::Compact);
    return QStringLiteral("eyJhbGciOiJSUzI1NiJ9.")
        + QString::fromLatin1(payload.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals))
        + QStringLiteral(".signature");
}

QMap<QString, QString> formOf(const RecordedRequest &request)
{
    QMap<QString, QString> form;
    for (const auto &pair : request.body.split('&')) {
        const auto eq = pair.indexOf('=');
        form.insert(
            QString::fromUtf8(pair.left(eq)), QString::fromUtf8(QByteArray::fromPercentEncoding(pair.mid(eq + 1))));
    }
    return form;
}
} // namespace

class TestGoogleAuth : public QObject
{
    Q_OBJECT

    QNetworkAccessManager m_session;
    std::unique_ptr<FakeGoogle> m_google;
    std::shared_ptr<GoogleAuth> m_auth;
    QDateTime m_now;
    std::unique_ptr<Keychain> m_keychain;
    // The refresh token the fake token endpoint hands out at the next code exchange.
    QJsonObject m_tokenAnswer;

    QUrl endpoint(const char *path) const
    {
        auto url = m_google->url();
        url.setPath(QString::fromLatin1(path));
        return url;
    }

    // Plays the browser: follows the authorization URL to the fake consent page, which redirects
    // to the loopback listener with a code and the state.
    std::function<void(const QUrl &)> browser()
    {
        return [this](const QUrl &url) {
            auto *reply = m_session.get(QNetworkRequest(url));
            connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
        };
    }

private Q_SLOTS:
    void init()
    {
        m_google = std::make_unique<FakeGoogle>();
        m_now = QDateTime(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC);
        // A service of its own per test keeps runs apart in the shared keyring.
        m_keychain = std::make_unique<Keychain>(
            QStringLiteral("dev.nimbrel.test.") + QUuid::createUuid().toString(QUuid::WithoutBraces));
        m_auth = std::make_shared<GoogleAuth>(*m_keychain, &m_session,
            GoogleEndpoints{m_google->url(), endpoint("/o/oauth2/v2/auth"), endpoint("/token")},
            [this] { return m_now; });
        m_tokenAnswer = {{"access_token", "ya29.first"}, {"expires_in", 3599}, {"refresh_token", "1//refresh-a"},
            {"id_token", idTokenFor(account)}, {"token_type", "Bearer"}};
        m_google->setHandler([this](const RecordedRequest &request) {
            if (request.path == "/o/oauth2/v2/auth") {
                const QUrlQuery query(QString::fromLatin1(request.query));
                QUrl back(query.queryItemValue("redirect_uri", QUrl::FullyDecoded));
                back.setQuery(QStringLiteral("code=4/0Acode&scope=email&state=") + query.queryItemValue("state"));
                return FakeResponse::redirect(back);
            }
            return FakeResponse::json(m_tokenAnswer);
        });
    }

    void cleanup() { awaitTask(m_keychain->remove(account)); }

    void wholeSignIn()
    {
        const auto signedIn = awaitTask(m_auth->signIn(client, browser()));
        QCOMPARE(signedIn, account);

        QCOMPARE(m_google->requests().size(), 2);
        const auto &consent = m_google->requests()[0];
        const QUrlQuery consentQuery(QString::fromLatin1(consent.query));
        const auto redirect = consentQuery.queryItemValue("redirect_uri", QUrl::FullyDecoded);
        QVERIFY(redirect.startsWith(u"http://127.0.0.1:"));
        QCOMPARE(consentQuery.queryItemValue("code_challenge_method"), QStringLiteral("S256"));

        const auto &exchange = m_google->requests()[1];
        QCOMPARE(exchange.method, QByteArray("POST"));
        QCOMPARE(exchange.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
        QCOMPARE(formOf(exchange).keys(),
            (QStringList{"client_id", "client_secret", "code", "code_verifier", "grant_type", "redirect_uri"}));
        QVERIFY(exchange.body.startsWith(
            "client_id=client-1.apps&client_secret=shh-secret&code=4%2F0Acode&code_verifier="));
        const QByteArray tail = "&grant_type=authorization_code&redirect_uri=http%3A%2F%2F127.0.0.1%3A"
            + redirect.section(u':', 2).toLatin1();
        QVERIFY(exchange.body.endsWith(tail));
        // The verifier matches the challenge the browser saw.
        QCOMPARE(
            PKCE(formOf(exchange).value("code_verifier")).challenge, consentQuery.queryItemValue("code_challenge"));

        // The refresh token is in the real secret store; the access token is cached.
        QCOMPARE(awaitTask(m_keychain->read(account)), std::optional<QString>(QStringLiteral("1//refresh-a")));
        QCOMPARE(awaitTask(m_auth->accessToken(account, client)), QStringLiteral("ya29.first"));
        QCOMPARE(m_google->requests().size(), 2);
    }

    void signInFailures_data()
    {
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("description");
        QTest::newRow("no e-mail in the id token") << QJsonObject{{"access_token", "a"}, {"refresh_token", "r"},
            {"id_token", "h.e30.s"}} << 200 << "Google's answer could not be read: tokens missing";
        QTest::newRow("no refresh token") << QJsonObject{{"access_token", "a"}, {"id_token", idTokenFor(account)}}
                                          << 200 << "Google's answer could not be read: tokens missing";
        QTest::newRow("refused exchange")
            << QJsonObject{{"error", "invalid_grant"}, {"error_description", "Bad Request"}} << 400
            << "Google did not allow the sign-in: Bad Request";
    }

    void signInFailures()
    {
        QFETCH(QJsonObject, answer);
        QFETCH(int, status);
        QFETCH(QString, description);
        m_google->setHandler([&](const RecordedRequest &request) {
            if (request.path == "/o/oauth2/v2/auth") {
                const QUrlQuery query(QString::fromLatin1(request.query));
                QUrl back(query.queryItemValue("redirect_uri", QUrl::FullyDecoded));
                back.setQuery(QStringLiteral("code=c&state=") + query.queryItemValue("state"));
                return FakeResponse::redirect(back);
            }
            return FakeResponse::json(answer, status);
        });
        try {
            awaitTask(m_auth->signIn(client, browser()));
            QFAIL("no error");
        } catch (const AuthError &error) {
            QCOMPARE(error.description(), description);
            // Nothing secret reaches the text the user sees.
            QVERIFY(!error.description().contains(client.secret));
        }
        QCOMPARE(awaitTask(m_keychain->read(account)), std::nullopt);
    }

    // Against Google's own rules: a strict consent page and token endpoint that know this client.
    void strictSignInAndRefresh()
    {
        m_google->oauth().registerClient(client.id, client.secret);
        m_google->oauth().serveConsent(account);
        QCOMPARE(awaitTask(m_auth->signIn(client, browser())), account);
        // A refresh with the same client works; with the secret missing or wrong Google refuses.
        m_now = m_now.addSecs(3600);
        QVERIFY(awaitTask(m_auth->accessToken(account, client)).startsWith(u"ya29.fake-"));
        m_now = m_now.addSecs(3600);
        const QList<std::pair<OAuthClient, QString>> refused{
            {{client.id, QString()}, "Google did not allow the sign-in: client_secret is missing."},
            {{client.id, QStringLiteral("stale")}, "Google did not allow the sign-in: Unauthorized"}};
        for (const auto &[wrong, description] : refused) {
            try {
                awaitTask(m_auth->accessToken(account, wrong));
                QFAIL("no error");
            } catch (const AuthError &error) {
                QCOMPARE(error.description(), description);
            }
        }
    }

    // The user pressed Cancel on the consent page: the browser still gets its page, and the
    // sign-in reports the refusal.
    void deniedConsentAnswersTheBrowser()
    {
        m_google->oauth().registerClient(client.id, client.secret);
        m_google->oauth().serveConsent(account, QStringLiteral("access_denied"));
        QNetworkReply *page = nullptr;
        try {
            awaitTask(m_auth->signIn(client, [&](const QUrl &url) { page = m_session.get(QNetworkRequest(url)); }));
            QFAIL("no error");
        } catch (const AuthError &error) {
            QCOMPARE(error.description(), QStringLiteral("Google did not allow the sign-in: access_denied"));
        }
        QVERIFY(page);
        std::unique_ptr<QNetworkReply> owned(page);
        QTRY_VERIFY(page->isFinished());
        QCOMPARE(page->error(), QNetworkReply::NoError);
        QCOMPARE(page->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        QVERIFY(page->readAll().contains("Sign-in did not finish. You can close this tab."));
    }

    // The token endpoint gets the same limits as every other request to Google.
    void tokenRequestsEnd_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QString>("description");
        const auto tokens = FakeResponse::json({{"access_token", "ya29.slow"}, {"expires_in", 3599}});
        QTest::newRow("trickles") << tokens.trickling(std::chrono::milliseconds(20))
                                  << "Google did not answer in time.";
        QTest::newRow("never ends") << FakeResponse::neverEnding()
                                    << "Google's answer could not be read: answer too large";
    }

    void tokenRequestsEnd()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(QString, description);
        awaitTask(m_keychain->set(QStringLiteral("1//stored"), account));
        m_google->enqueue(answer);
        m_auth->setLimits({std::chrono::milliseconds(500), 256 * 1024});
        QElapsedTimer took;
        took.start();
        try {
            awaitTask(m_auth->accessToken(account, client));
            QFAIL("no error");
        } catch (const Error &error) {
            QCOMPARE(error.description(), description);
        }
        QVERIFY(took.elapsed() < 3000);
    }

    void incompleteClient()
    {
        bool opened = false;
        try {
            awaitTask(m_auth->signIn({QStringLiteral("id"), QString()}, [&](const QUrl &) { opened = true; }));
            QFAIL("no error");
        } catch (const AuthError &error) {
            QCOMPARE(error.kind(), AuthError::Kind::noClient);
        }
        QVERIFY(!opened);
    }

    void cancelledSignInClosesTheListener()
    {
        QUrl opened;
        const auto token = CancelToken::make();
        auto task = m_auth->signIn(
            client, [&](const QUrl &url) { opened = url; }, token);
        QVERIFY(opened.isValid());
        token.cancel();
        try {
            awaitTask(std::move(task));
            QFAIL("no error");
        } catch (const AuthError &error) {
            QCOMPARE(error.description(), QStringLiteral("Sign-in was cancelled."));
        }
        // Nothing listens on the redirect port any more.
        QTcpSocket probe;
        const QUrl redirect(QUrlQuery(opened).queryItemValue("redirect_uri", QUrl::FullyDecoded));
        probe.connectToHost(QHostAddress::LocalHost, quint16(redirect.port()));
        QVERIFY(!probe.waitForConnected(1000));
    }

    void refreshLifetimes_data()
    {
        QTest::addColumn<QJsonValue>("expiresIn");
        QTest::addColumn<int>("lifetime");
        QTest::newRow("3599 s") << QJsonValue(3599) << 3539;
        QTest::newRow("missing") << QJsonValue() << 3540;
        QTest::newRow("not a number") << QJsonValue("3599") << 3540;
        // Far beyond any real token: clamped, not converted out of range into the past.
        QTest::newRow("huge") << QJsonValue(1e300) << 366 * 86400;
        QTest::newRow("hugely negative") << QJsonValue(-1e300) << -366 * 86400;
    }

    void refreshLifetimes()
    {
        QFETCH(QJsonValue, expiresIn);
        QFETCH(int, lifetime);
        awaitTask(m_keychain->set(QStringLiteral("1//stored"), account));
        m_tokenAnswer = {{"access_token", "ya29.refreshed"}};
        if (!expiresIn.isUndefined())
            m_tokenAnswer.insert("expires_in", expiresIn);
        QCOMPARE(awaitTask(m_auth->accessToken(account, client)), QStringLiteral("ya29.refreshed"));
        QCOMPARE(formOf(m_google->requests().constLast()),
            (QMap<QString, QString>{{"client_id", client.id}, {"client_secret", client.secret},
                {"grant_type", "refresh_token"}, {"refresh_token", "1//stored"}}));
        const auto start = m_now;
        m_now = start.addSecs(lifetime - 1); // still good a second before it expires
        awaitTask(m_auth->accessToken(account, client));
        QCOMPARE(m_google->requests().size(), 1);
        m_now = start.addSecs(lifetime + 1);
        awaitTask(m_auth->accessToken(account, client));
        QCOMPARE(m_google->requests().size(), 2);
    }

    // Every card and probe asks for a token at once when none is cached: one refresh goes to
    // Google per account, and every caller gets its outcome, the token or the same error.
    void concurrentCallersShareOneRefresh_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QString>("outcome"); // the token, or the error's description
        QTest::newRow("granted") << FakeResponse::json({{"access_token", "ya29.shared"}, {"expires_in", 3599}})
                                 << "ya29.shared";
        QTest::newRow("refused") << FakeResponse::json({{"error", "invalid_client"}, {"error_description", "Nope."}},
            401) << "Google did not allow the sign-in: Nope.";
        QTest::newRow("revoked") << FakeResponse::json({{"error", "invalid_grant"}}, 400)
                                 << "ops@example.com is not signed in. Sign in again in Settings.";
        // A server in trouble has not refused anything, whatever page it sent.
        QTest::newRow("slow server error")
            << FakeResponse::html(502, "<html>bad gateway</html>").after(std::chrono::milliseconds(300))
            << "Google's sign-in service could not answer (502). Try again later.";
    }

    void concurrentCallersShareOneRefresh()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(QString, outcome);
        awaitTask(m_keychain->set(QStringLiteral("1//stored"), account));
        m_google->setLatency(std::chrono::milliseconds(100));
        m_google->setHandler([answer](const RecordedRequest &) { return answer; });
        std::vector<QCoro::Task<QString>> calls;
        for (int i = 0; i < 6; ++i)
            calls.push_back(m_auth->accessToken(account, client));
        for (auto &call : calls) {
            try {
                QCOMPARE(awaitTask(std::move(call)), outcome);
            } catch (const Error &error) {
                QCOMPARE(error.description(), outcome);
            }
        }
        QCOMPARE(m_google->requests().size(), 1);
        // Once it has ended, the next caller without a good token asks Google again (a refused
        // refresh is tried anew; a revoked grant is already forgotten and sends nothing).
        m_now = m_now.addSecs(3600);
        try {
            awaitTask(m_auth->accessToken(account, client));
        } catch (const Error &) {
        }
        QCOMPARE(m_google->requests().size(), QTest::currentDataTag() == QByteArray("revoked") ? 1 : 2);
    }

    // Accounts do not wait for each other.
    void eachAccountRefreshesOnItsOwn()
    {
        const QString other = QStringLiteral("sre@example.com");
        awaitTask(m_keychain->set(QStringLiteral("1//a"), account));
        awaitTask(m_keychain->set(QStringLiteral("1//b"), other));
        m_google->setLatency(std::chrono::milliseconds(100));
        m_google->setHandler([](const RecordedRequest &request) {
            const QString token = QStringLiteral("ya29.") + formOf(request).value("refresh_token");
            return FakeResponse::json({{"access_token", token}});
        });
        auto first = m_auth->accessToken(account, client);
        auto second = m_auth->accessToken(other, client);
        auto third = m_auth->accessToken(account, client);
        QCOMPARE(awaitTask(std::move(first)), QStringLiteral("ya29.1//a"));
        QCOMPARE(awaitTask(std::move(second)), QStringLiteral("ya29.1//b"));
        QCOMPARE(awaitTask(std::move(third)), QStringLiteral("ya29.1//a"));
        QCOMPARE(m_google->requests().size(), 2);
        awaitTask(m_keychain->remove(other));
    }

    void revokedGrantIsForgotten()
    {
        awaitTask(m_keychain->set(QStringLiteral("1//old"), account));
        m_google->setHandler([](const RecordedRequest &) {
            return FakeResponse::json(
                {{"error", "invalid_grant"}, {"error_description", "Token has been expired or revoked."}}, 400);
        });
        QVERIFY_THROWS_EXCEPTION(AuthError, awaitTask(m_auth->accessToken(account, client)));
        QCOMPARE(awaitTask(m_keychain->read(account)), std::nullopt);
        try {
            awaitTask(m_auth->accessToken(account, client));
            QFAIL("no error");
        } catch (const AuthError &error) {
            QCOMPARE(error.kind(), AuthError::Kind::notSignedIn);
        }
        QCOMPARE(m_google->requests().size(), 1); // the second call sent nothing
    }

    void revokedGrantSparesANewerToken()
    {
        awaitTask(m_keychain->set(QStringLiteral("1//old"), account));
        m_google->setHandler([this](const RecordedRequest &) {
            // Another sign-in stores a new token while the refresh is on its way.
            awaitTask(m_keychain->set(QStringLiteral("1//new"), account));
            return FakeResponse::json({{"error", "invalid_grant"}}, 400);
        });
        QVERIFY_THROWS_EXCEPTION(AuthError, awaitTask(m_auth->accessToken(account, client)));
        QCOMPARE(awaitTask(m_keychain->read(account)), std::optional<QString>(QStringLiteral("1//new")));
    }

    void refusedClient()
    {
        awaitTask(m_keychain->set(QStringLiteral("1//r"), account));
        m_google->setHandler([](const RecordedRequest &) {
            return FakeResponse::json(
                {{"error", "invalid_client"}, {"error_description", "The OAuth client was not found."}}, 401);
        });
        try {
            awaitTask(m_auth->accessToken(account, client));
            QFAIL("no error");
        } catch (const AuthError &error) {
            QCOMPARE(error.description(),
                QStringLiteral("Google did not allow the sign-in: The OAuth client was not found."));
        }
        // Not a revoked grant: the refresh token stays for the next try.
        QCOMPARE(awaitTask(m_keychain->read(account)), std::optional<QString>(QStringLiteral("1//r")));
    }

    void signOutForgets()
    {
        awaitTask(m_auth->signIn(client, browser()));
        awaitTask(m_auth->signOut(account));
        QCOMPARE(awaitTask(m_keychain->read(account)), std::nullopt);
        QVERIFY_THROWS_EXCEPTION(AuthError, awaitTask(m_auth->accessToken(account, client)));
        // Never signed in: quietly nothing.
        awaitTask(m_auth->signOut(QStringLiteral("nobody@example.com")));
    }

    void keychainReplaces()
    {
        awaitTask(m_keychain->set(QStringLiteral("one"), account));
        awaitTask(m_keychain->set(QStringLiteral("two"), account));
        QCOMPARE(awaitTask(m_keychain->read(account)), std::optional<QString>(QStringLiteral("two")));
        const Keychain other(m_keychain->service() + QStringLiteral(".other"));
        QCOMPARE(awaitTask(other.read(account)), std::nullopt);
    }

    // An item that holds no text is a fault to report, not an account that never signed in: the
    // refresh stops there and Google is not asked.
    void keychainItemThatIsNotText()
    {
        storeBytes(m_keychain->service(), account, QByteArray("\xff\xfe\xfd", 3));
        if (QTest::currentTestFailed())
            return;
        QVERIFY_THROWS_EXCEPTION(KeychainError, awaitTask(m_keychain->read(account)));
        try {
            awaitTask(m_auth->accessToken(account, client));
            QFAIL("no error");
        } catch (const KeychainError &error) {
            QVERIFY2(error.description().startsWith(QStringLiteral("The system keychain could not read the secret")),
                qPrintable(error.description()));
        }
        QVERIFY(m_google->requests().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestGoogleAuth)
#include "tst_googleauth.moc"
