#include "ModelFixture.h"
#include "auth/OAuthClient.h"

#include <QJsonArray>
#include <QLoggingCategory>
#include <QTest>

using namespace nbr;
using namespace nbr::test;

namespace {
QStringList captured;

void capture(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    captured.append(QString::fromLatin1(context.category ? context.category : "") + u' ' + message);
}
} // namespace

// With every debug category on, a whole sign-in and a discovery leave a log that explains what
// happened and holds no secret.
class TestLogging : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void signInAndDiscoveryLogNoSecret()
    {
        ModelFixture f;
        const QString account = QStringLiteral("ops@example.com");
        const OAuthClient client{
            QStringLiteral("logged.apps.googleusercontent.com"), QStringLiteral("GOCSPX-never-in-a-log")};
        f.google.oauth().registerClient(client.id, client.secret);
        f.google.oauth().serveConsent(account);
        // One probe is refused with Google's message; Cloud Run finds a service.
        f.google.setHandler([](const RecordedRequest &request) {
            const auto filter = request.queryValue("filter");
            if (filter.contains(u"cloudsql"))
                return FakeResponse::googleError(403, QStringLiteral("Cloud SQL Admin API has not been used"));
            if (!filter.contains(u"run.googleapis.com"))
                return FakeResponse::json({});
            const QJsonObject series{{"resource", QJsonObject{{"labels", QJsonObject{{"service_name", "checkout"}}}}}};
            return FakeResponse::json({{"timeSeries", QJsonArray{series}}});
        });

        QLoggingCategory::setFilterRules(QStringLiteral("nbr.*=true"));
        captured.clear();
        const auto previous = qInstallMessageHandler(capture);
        {
            auto model = f.makeModel();
            model->accounts()->setClient(client);
            model->accounts()->signIn();
            QTRY_COMPARE(model->accounts()->accounts(), QStringList{account});
            model->projects()->addProject(QStringLiteral("shop-prod"), account);
            QTRY_VERIFY(model->projects()->discovering().isEmpty());
            QCOMPARE(model->projects()->resources().value(QStringLiteral("shop-prod")).size(), 1);
            // An hour later the access token has expired: a refresh, with the refresh token.
            f.now = f.now.addSecs(7200);
            model->projects()->rediscover(QStringLiteral("shop-prod"));
            QTRY_VERIFY(model->projects()->discovering().isEmpty());
        }
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QString());
        const QString log = captured.join(u'\n');

        // Every secret that crossed the wire, gathered from what the fake Google received.
        QStringList secrets{client.secret};
        int tokenRequests = 0;
        int reads = 0;
        for (const auto &request : f.google.requests()) {
            if (request.path == "/token") {
                ++tokenRequests;
                const auto form = FakeOAuth::form(request.body);
                for (const char *name : {"client_secret", "code", "code_verifier", "refresh_token"})
                    if (form.contains(QString::fromLatin1(name)))
                        secrets.append(form.value(QString::fromLatin1(name)));
            } else if (request.path == "/o/oauth2/v2/auth") {
                secrets.append(request.queryValue("state"));
                secrets.append(request.queryValue("code_challenge"));
            } else {
                ++reads;
                secrets.append(QString::fromLatin1(request.header("Authorization")).section(u' ', 1));
            }
        }
        QCOMPARE(tokenRequests, 2); // the code exchange and one refresh
        QVERIFY(reads >= 16); // two discoveries of eight probes
        secrets.removeAll(QString());
        secrets.removeDuplicates();
        QVERIFY(secrets.size() >= 7);
        for (const auto &secret : std::as_const(secrets))
            QVERIFY2(!log.contains(secret), qPrintable(QStringLiteral("a secret reached the log: ") + secret));

        // And the log explains: each read with its status, the refused probe with Google's
        // message, the token requests and the discovery's outcome.
        QCOMPARE(log.count(QStringLiteral("GET 127.0.0.1/v3/projects/shop-prod/timeSeries 200")), reads - 4);
        QVERIFY(log.contains(u"could not list cloudSQL"));
        QVERIFY(log.contains(u"Cloud SQL Admin API has not been used"));
        QCOMPARE(log.count(QStringLiteral("POST 127.0.0.1/token 200")), 2);
        QVERIFY(log.contains(u"discovery 2 of shop-prod found 1 resource(s)"));
    }
};

QTEST_GUILESS_MAIN(TestLogging)
#include "tst_logging.moc"
