// Credentials from a file: what is read from it, what is refused before Google is asked, and the
// assertion a service account signs, against a token endpoint as strict as Google's.
#include "AwaitTask.h"
#include "FakeGoogle.h"
#include "TempFolder.h"
#include "TestKeys.h"
#include "auth/AuthError.h"
#include "auth/CredentialsFile.h"
#include "auth/FileCredentials.h"
#include "auth/Rs256.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QTest>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

using namespace nbr;
using namespace nbr::test;

namespace {
const QString email = QStringLiteral("reports@shop-prod.iam.gserviceaccount.com");

QJsonObject serviceAccountJson(const QByteArray &privatePem)
{
    return {{"type", "service_account"}, {"private_key_id", "k1"}, {"private_key", QString::fromLatin1(privatePem)},
        {"client_email", email}};
}

QJsonObject decodedPart(const QByteArray &jwt, int part)
{
    return QJsonDocument::fromJson(QByteArray::fromBase64(jwt.split('.').at(part), QByteArray::Base64UrlEncoding))
        .object();
}

// A PEM made by libcrypto itself, by the function given the key.
template <typename Write> QByteArray pem(EVP_PKEY *key, Write write)
{
    BIO *out = BIO_new(BIO_s_mem());
    write(out, key);
    char *data = nullptr;
    const long size = BIO_get_mem_data(out, &data);
    QByteArray bytes(data, qsizetype(size));
    BIO_free(out);
    return bytes;
}
} // namespace

class TestFileCredentials : public QObject
{
    Q_OBJECT

    TempFolder m_folder;
    TestKeys m_keys;

    QString writeFile(const QByteArray &bytes,
        QFileDevice::Permissions permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner)
    {
        const QString path = m_folder.path(QStringLiteral("credentials.json"));
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(bytes);
        file.close();
        QFile::setPermissions(path, permissions);
        return path;
    }

private Q_SLOTS:
    void initTestCase() { m_keys = TestKeys::generate(); }

    void readsBothKinds()
    {
        auto user = CredentialsFile::parse(
            R"({"type": "authorized_user", "client_id": "c.apps", "client_secret": "s", "refresh_token": "1//r"})",
            "a.json");
        QCOMPARE(user.type, CredentialsFile::Type::authorizedUser);
        QCOMPARE(user.clientID, "c.apps");
        QCOMPARE(user.refreshToken, "1//r");
        QCOMPARE(user.identity(), "the account of a.json");
        const auto service = CredentialsFile::parse(QJsonDocument(serviceAccountJson(m_keys.privatePem)).toJson(), "k");
        QCOMPARE(service.type, CredentialsFile::Type::serviceAccount);
        QCOMPARE(service.identity(), email);
        QCOMPARE(service.privateKey, m_keys.privatePem);
    }

    // What cannot be used is refused at once, naming the file and what is wrong, never its secrets.
    void refusesWhatItCannotUse_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("says");
        QTest::newRow("not JSON") << QByteArray("private_key=abc") << "is not a JSON object: ";
        QTest::newRow("an array") << QByteArray("[1]") << "is not a JSON object.";
        QTest::newRow("another kind") << QByteArray(R"({"type": "external_account", "audience": "x"})")
                                      << "is of type \"external_account\"; only authorized_user and service_account";
        QTest::newRow("no type") << QByteArray(R"({"client_id": "c"})") << "is of type \"\"";
        QTest::newRow("no refresh token")
            << QByteArray(R"({"type": "authorized_user", "client_id": "c", "client_secret": "hush"})")
            << "(authorized_user) has no \"refresh_token\".";
        QTest::newRow("no key") << QByteArray(R"({"type": "service_account", "client_email": "a@b"})")
                                << "(service_account) has no \"private_key\".";
    }

    void refusesWhatItCannotUse()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, says);
        const QString path = writeFile(json);
        try {
            CredentialsFile::read(path);
            QFAIL("read");
        } catch (const CredentialsError &error) {
            QVERIFY2(
                error.description().startsWith("The credentials file " + path + " "), qPrintable(error.description()));
            QVERIFY2(error.description().contains(says), qPrintable(error.description()));
            QVERIFY(!error.description().contains("hush"));
        }
    }

    void missingFileSaysSo()
    {
        QVERIFY_THROWS_EXCEPTION(CredentialsError, CredentialsFile::read(m_folder.path("nowhere.json")));
    }

    void notesWhoElseMayReadIt_data()
    {
        QTest::addColumn<int>("permissions");
        QTest::addColumn<bool>("others");
        QTest::newRow("owner only") << int(QFileDevice::ReadOwner | QFileDevice::WriteOwner) << false;
        QTest::newRow("group") << int(QFileDevice::ReadOwner | QFileDevice::ReadGroup) << true;
        QTest::newRow("everyone") << int(QFileDevice::ReadOwner | QFileDevice::ReadOther) << true;
    }

    void notesWhoElseMayReadIt()
    {
        QFETCH(int, permissions);
        QFETCH(bool, others);
        const QString path = writeFile(
            QJsonDocument(serviceAccountJson(m_keys.privatePem)).toJson(), QFileDevice::Permissions(permissions));
        QCOMPARE(CredentialsFile::read(path).readableByOthers, others);
    }

    // The signature verifies with the public half, over exactly the two first parts.
    void signsRs256()
    {
        const auto jwt = Rs256::signedJwt({{"alg", "RS256"}, {"typ", "JWT"}}, {{"iss", email}}, m_keys.privatePem);
        const auto parts = jwt.split('.');
        QCOMPARE(parts.size(), 3);
        QCOMPARE(decodedPart(jwt, 1).value("iss").toString(), email);
        const auto signature = QByteArray::fromBase64(parts[2], QByteArray::Base64UrlEncoding);
        QVERIFY(verifyRs256(m_keys.publicPem, parts[0] + '.' + parts[1], signature));
        QVERIFY(!verifyRs256(m_keys.publicPem, parts[0] + '.' + parts[1] + 'x', signature));
    }

    // A key that is encrypted, not RSA or not a key fails at once: no passphrase is asked for on
    // the terminal (a report would wait for ever) and the key is never quoted.
    void refusesKeysItCannotSignWith_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QString>("says");
        EVP_PKEY *rsa = EVP_RSA_gen(2048);
        const QByteArray encrypted = pem(rsa, [](BIO *out, EVP_PKEY *key) {
            char passphrase[] = "hunter2";
            PEM_write_bio_PKCS8PrivateKey(out, key, EVP_aes_256_cbc(), passphrase, 7, nullptr, nullptr);
        });
        EVP_PKEY_free(rsa);
        EVP_PKEY *ec = EVP_EC_gen("P-256");
        const QByteArray elliptic = pem(ec,
            [](BIO *out, EVP_PKEY *key) { PEM_write_bio_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr); });
        EVP_PKEY_free(ec);
        QTest::newRow("encrypted") << encrypted
                                   << "The private key could not be read (it must be PEM and not encrypted)";
        QTest::newRow("elliptic curve") << elliptic << "The private key is not an RSA key";
        QTest::newRow("not a key") << QByteArray("-----BEGIN PRIVATE KEY-----\nnope\n-----END PRIVATE KEY-----\n")
                                   << "The private key could not be read";
    }

    void refusesKeysItCannotSignWith()
    {
        QFETCH(QByteArray, key);
        QFETCH(QString, says);
        try {
            Rs256::signedJwt({{"alg", "RS256"}}, {{"iss", email}}, key);
            QFAIL("signed");
        } catch (const CredentialsError &error) {
            QVERIFY2(error.description().startsWith(says), qPrintable(error.description()));
            QVERIFY(!error.description().contains("BEGIN"));
        }
    }

    // The assertion a service account sends: its account, this token endpoint (never the file's
    // token_uri), monitoring only, issued now for the hour Google allows; the fake accepts it and
    // one token serves every caller.
    void serviceAccountTokenIsShared()
    {
        FakeGoogle google;
        QNetworkAccessManager network;
        const QUrl tokenURL(google.url().toString() + "/token");
        google.oauth().registerServiceAccount(email, m_keys.publicPem, tokenURL.toString());
        google.setLatency(std::chrono::milliseconds(100));
        auto json = serviceAccountJson(m_keys.privatePem);
        json.insert("token_uri", "https://attacker.example/token");
        const auto now = QDateTime::currentDateTimeUtc();
        auto credentials = std::make_shared<FileCredentials>(CredentialsFile::parse(QJsonDocument(json).toJson(), "k"),
            &network, GoogleEndpoints{google.url(), QUrl(), tokenURL}, [now] { return now; });
        const auto assertion = credentials->assertion(now);
        QCOMPARE(decodedPart(assertion, 0), QJsonObject({{"alg", "RS256"}, {"typ", "JWT"}, {"kid", "k1"}}));
        QCOMPARE(decodedPart(assertion, 1),
            QJsonObject({{"iss", email}, {"scope", "https://www.googleapis.com/auth/monitoring.read"},
                {"aud", tokenURL.toString()}, {"iat", now.toSecsSinceEpoch()},
                {"exp", now.toSecsSinceEpoch() + 3600}}));

        std::vector<QCoro::Task<QString>> calls;
        for (int i = 0; i < 4; ++i)
            calls.push_back(credentials->accessToken());
        QString first;
        for (auto &call : calls) {
            const QString token = awaitTask(std::move(call));
            QVERIFY(token.startsWith("ya29.fake-"));
            QVERIFY(first.isEmpty() || token == first);
            first = token;
        }
        QCOMPARE(awaitTask(credentials->accessToken()), first);
        QCOMPARE(google.requests().size(), 1);
        QCOMPARE(FakeOAuth::form(google.requests().constFirst().body).value("grant_type"), FakeOAuth::jwtBearer);
    }

    // Google (and so the fake) refuses an assertion that is stale, for another endpoint or from an
    // account it does not know; the refusal names the file and Google's words.
    void refusedAssertions_data()
    {
        QTest::addColumn<int>("clockOffset");
        QTest::addColumn<QString>("audience");
        QTest::addColumn<QString>("issuer");
        QTest::addColumn<QString>("says");
        QTest::newRow("clock two hours behind")
            << -7200 << "" << email << "Invalid JWT: Token must be a short-lived token (60 minutes)";
        QTest::newRow("clock an hour ahead") << 3600 << "" << email << "Invalid JWT: Token must be a short-lived token";
        QTest::newRow("another audience")
            << 0 << "https://oauth2.googleapis.com/token" << email << "Invalid JWT: Failed audience check.";
        QTest::newRow("unknown account") << 0 << ""
                                         << "someone@else.iam.gserviceaccount.com"
                                         << "Invalid grant: account not found";
    }

    void refusedAssertions()
    {
        QFETCH(int, clockOffset);
        QFETCH(QString, audience);
        QFETCH(QString, issuer);
        QFETCH(QString, says);
        FakeGoogle google;
        QNetworkAccessManager network;
        const QUrl tokenURL(google.url().toString() + "/token");
        google.oauth().registerServiceAccount(
            issuer, m_keys.publicPem, audience.isEmpty() ? tokenURL.toString() : audience);
        const auto credentials = std::make_shared<FileCredentials>(
            CredentialsFile::parse(QJsonDocument(serviceAccountJson(m_keys.privatePem)).toJson(), "key.json"), &network,
            GoogleEndpoints{google.url(), QUrl(), tokenURL},
            [clockOffset] { return QDateTime::currentDateTimeUtc().addSecs(clockOffset); });
        try {
            awaitTask(credentials->accessToken());
            QFAIL("accepted");
        } catch (const AuthError &error) {
            QVERIFY2(error.description().startsWith("Google refused the credentials in key.json: " + says),
                qPrintable(error.description()));
            QVERIFY(!error.isTransient());
        }
        QVERIFY(google.oauth().acceptedAssertions().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestFileCredentials)
#include "tst_filecredentials.moc"
