#pragma once

#include "AwaitTask.h"
#include "FakeGoogle.h"
#include "TempFolder.h"
#include "state/AppModel.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>
#include <QUuid>

namespace nbr::test {

// Everything an AppModel talks to, pointed at scratch space: a workspace file in a temp folder,
// an INI settings file, a keychain service of its own, a settable clock, and a fake Google for
// sign-in and Cloud Monitoring. The demo answers without its pauses, so tests wait only for events.
class ModelFixture
{
public:
    ModelFixture()
        : keychain(QStringLiteral("dev.nimbrel.test.") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
        now = QDateTime(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC);
    }

    ~ModelFixture() { awaitTask(keychain.remove(AccountsModel::clientSecretAccount)); }

    QString workspacePath() const { return folder.path(QStringLiteral("Nimbrel/workspace.json")); }

    std::shared_ptr<QSettings> settings()
    {
        if (!m_settings)
            m_settings = std::make_shared<QSettings>(folder.path(QStringLiteral("settings.ini")), QSettings::IniFormat);
        return m_settings;
    }

    AppModel::Environment environment()
    {
        AppModel::Environment env;
        env.clock = [this] { return now; };
        env.endpoints = endpoints();
        env.demoDelays = {std::chrono::milliseconds(0), std::chrono::milliseconds(0)};
        env.workspacePath = workspacePath();
        env.settings = settings();
        env.network = &network;
        env.keychain = keychain;
        auth = std::make_shared<GoogleAuth>(keychain, &network, env.endpoints, env.clock);
        env.auth = auth;
        env.openURL = [this](const QUrl &url) {
            openedURLs.append(url);
            if (followConsent) {
                auto *reply = network.get(QNetworkRequest(url));
                QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
            }
        };
        env.timeZone = QTimeZone(QByteArrayLiteral("UTC"));
        return env;
    }

    // The fake Google's addresses for monitoring, consent and tokens.
    GoogleEndpoints endpoints() const
    {
        auto at = [this](const char *path) {
            auto url = google.url();
            url.setPath(QString::fromLatin1(path));
            return url;
        };
        return {google.url(), at("/o/oauth2/v2/auth"), at("/token")};
    }

    std::unique_ptr<AppModel> makeModel() { return std::make_unique<AppModel>(environment()); }
    // The demo project over the last hour: numbers that depend only on the fixture's clock.
    std::unique_ptr<AppModel> makeDemoModel()
    {
        auto model = makeModel();
        model->projects()->addDemoProject();
        model->time()->setPreset(WindowPreset::hour1);
        return model;
    }

    // What an earlier run left behind for a signed-in account: the client ID in the settings, its
    // secret and the account's refresh token in the keychain. The fake Google knows that client
    // and refuses any other.
    void storeSignedIn(const QString &account, const QString &refreshToken)
    {
        settings()->setValue(QStringLiteral("oauthClientID"), storedClient.id);
        awaitTask(keychain.set(storedClient.secret, AccountsModel::clientSecretAccount));
        awaitTask(keychain.set(refreshToken, account));
        google.oauth().registerClient(storedClient.id, storedClient.secret);
        google.oauth().issueRefreshToken(refreshToken, account);
    }

    const OAuthClient storedClient{
        QStringLiteral("stored.apps.googleusercontent.com"), QStringLiteral("GOCSPX-stored")};

    // Fake Google's sign-in: the consent page sends the browser back with a code (or with `error`
    // when set), and the token endpoint answers tokens whose ID token names `email`.
    void serveSignIn(const QString &email, const QString &error = {})
    {
        const auto payload
            = QJsonDocument(QJsonObject{{QStringLiteral("email"), email}}).toJson(QJsonDocument::Compact);
        const QString idToken = QStringLiteral("h.")
            + QString::fromLatin1(payload.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals))
            + QStringLiteral(".s");
        google.setHandler([idToken, error](const RecordedRequest &request) {
            if (request.path == "/o/oauth2/v2/auth") {
                const QUrlQuery query(QString::fromLatin1(request.query));
                QUrl back(query.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded));
                const auto state = query.queryItemValue(QStringLiteral("state"));
                const QString answer = error.isEmpty()
                    ? QString(QStringLiteral("code=c1&state=") + state)
                    : QString(QStringLiteral("error=") + error + QStringLiteral("&state=") + state);
                back.setQuery(answer);
                return FakeResponse::redirect(back);
            }
            return FakeResponse::json({{QStringLiteral("access_token"), QStringLiteral("ya29.a")},
                {QStringLiteral("refresh_token"), QStringLiteral("1//r")}, {QStringLiteral("id_token"), idToken}});
        });
    }

    QJsonObject workspaceFile() const
    {
        return QJsonDocument::fromJson(folder.read(QStringLiteral("Nimbrel/workspace.json"))).object();
    }

    TempFolder folder;
    FakeGoogle google;
    QNetworkAccessManager network;
    Keychain keychain;
    std::shared_ptr<GoogleAuth> auth;
    QDateTime now;
    bool followConsent = true;
    QList<QUrl> openedURLs;

private:
    std::shared_ptr<QSettings> m_settings;
};

} // namespace nbr::test
