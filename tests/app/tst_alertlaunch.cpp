// Alerts from the built program, started as a user starts it, against the fake Google's alerting
// lists and the fake notification service on the tests' session bus (this test runs in a private
// bus and keyring of its own: see CMakeLists.txt): a new alert told once, not again after a
// restart, its end told once; a project whose alerts may not be read noted once and not asked
// every poll; no notification service, or no bus at all, breaking nothing; and `--alerts` as a
// script runs it. The window reads alerts every NBR_ALERT_POLL_MS here instead of every minute.
#include "AppHome.h"
#include "AppLaunch.h"
#include "FakeAlerting.h"
#include "FakeGoogle.h"
#include "FakeNotifications.h"
#include "alerts/SeenAlerts.h"
#include "storage/WorkspaceStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace nbr;
using namespace nbr::test;
using namespace std::chrono_literals;

namespace {
const QString account = QStringLiteral("sre@example.com");
const QString clientID = QStringLiteral("alerts.apps.googleusercontent.com");
const QString clientSecret = QStringLiteral("GOCSPX-alerts-secret");
const QString refreshToken = QStringLiteral("1//alerts-refresh");
const QString shop = QStringLiteral("shop-prod");
const QString ledger = QStringLiteral("ledger-prod");
const QString latency = QStringLiteral("run.googleapis.com/request_latencies");
// Long enough that what one read makes the program do is over before the next read.
constexpr int pollMSecs = 1500;

bool isOpenRead(const RecordedRequest &request, const QString &project)
{
    return request.path == QByteArray("/v3/projects/" + project.toUtf8() + "/alerts")
        && request.queryValue("filter") == u"state=\"OPEN\"";
}

QJsonObject checkout()
{
    return FakeAlerting::resource(
        QStringLiteral("cloud_run_revision"), {{"service_name", "checkout"}, {"location", "europe-west1"}});
}

// What the program said on standard error, without what the session bus and keyring say beside it.
QByteArray said(const QByteArray &err)
{
    QByteArray kept;
    for (const auto &line : err.split('\n')) {
        if (!line.isEmpty() && !line.startsWith("dbus-daemon[") && !line.contains("gcr-prompter")
            && !line.contains("Gtk-WARNING"))
            kept += line + '\n';
    }
    return kept;
}

QStringList summaries(const QList<QJsonObject> &calls)
{
    QStringList result;
    for (const auto &call : calls)
        result.append(call.value("summary").toString());
    return result;
}

void stop(QProcess &process, AppRun *run = nullptr)
{
    process.terminate();
    if (!process.waitForFinished(5000))
        AppLaunch::kill(process);
    if (run) {
        run->out = process.readAllStandardOutput();
        run->err = process.readAllStandardError();
    }
}
} // namespace

class TestAlertLaunch : public QObject
{
    Q_OBJECT

    std::unique_ptr<AppHome> m_home;
    std::unique_ptr<FakeGoogle> m_google;
    std::unique_ptr<FakeAlerting> m_alerting;
    std::unique_ptr<FakeNotifications> m_service;
    // Any part of the program's answers a row wants instead of the fake's.
    std::function<std::optional<FakeResponse>(const RecordedRequest &)> m_override;

    QString home(const QString &path) const { return m_home->path(path); }

    AppLaunch launcher() const
    {
        AppLaunch launch(*m_home, m_google->url(), QStringLiteral(NBR_APP_BINARY), QStringLiteral(NBR_KEYCHAIN_TOOL));
        launch.setSharedSessionBus(true);
        launch.setVariable(QStringLiteral("NBR_ALERT_POLL_MS"), QString::number(pollMSecs));
        return launch;
    }

    static QMap<QString, QString> secrets()
    {
        return {{QStringLiteral("oauthClientSecret"), clientSecret}, {account, refreshToken}};
    }

    // What an earlier run left: the client, the account, and these projects read by it.
    void leaveWorkspace(const QStringList &projects) const
    {
        m_home->leaveSavedState(clientID, account);
        Workspace workspace;
        for (const auto &project : projects)
            workspace.projects.append(ProjectEntry(project, account));
        WorkspaceStore::save(workspace, home("data/Nimbrel/workspace.json"));
    }

    std::unique_ptr<QProcess> startWindow(const QStringList &arguments = {}) const
    {
        return launcher().start(arguments, secrets());
    }

    int openReads(const QString &project) const
    {
        const auto &requests = m_google->requests();
        return int(std::count_if(requests.cbegin(), requests.cend(),
            [&](const RecordedRequest &request) { return isOpenRead(request, project); }));
    }

    bool waitForOpenReads(const QString &project, int count, const QProcess &app) const
    {
        return QTest::qWaitFor(
                   [&] { return openReads(project) >= count || app.state() == QProcess::NotRunning; }, 30'000)
            && app.state() == QProcess::Running;
    }

    void startService()
    {
        m_service = std::make_unique<FakeNotifications>(QStringLiteral(NBR_FAKE_NOTIFICATIONS));
        QVERIFY(m_service->isReady());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"),
            "run the test in a session bus of its own: scripts/with-keyring");
    }

    void init()
    {
        m_home = std::make_unique<AppHome>();
        m_google = std::make_unique<FakeGoogle>();
        m_alerting = std::make_unique<FakeAlerting>();
        m_override = {};
        m_google->oauth().registerClient(clientID, clientSecret);
        m_google->oauth().issueRefreshToken(refreshToken, account);
        m_google->setHandler([this](const RecordedRequest &request) {
            if (m_override) {
                if (auto answer = m_override(request))
                    return *answer;
            }
            if (auto answer = m_alerting->answer(request))
                return *answer;
            // The ledger has no resources; the shop has its checkout service.
            if (request.path.startsWith(QByteArray("/v3/projects/" + ledger.toUtf8() + "/timeSeries")))
                return FakeResponse::json({});
            return AppHome::shopProd(request);
        });
    }

    void cleanup()
    {
        m_service.reset();
        m_google.reset();
        m_alerting.reset();
        m_home.reset();
    }

    // An alert that opens is told at the next read, once; a restart does not tell it again (the
    // alerts told are kept in the cache folder); its end is told once as "Resolved: …".
    void toldOnceAcrossRestarts()
    {
        leaveWorkspace({shop});
        startService();
        m_alerting->setPolicies(shop,
            {FakeAlerting::policy(shop, "p1", "Checkout is slow", "CRITICAL", "Look at the checkout's database.")});
        auto app = startWindow();
        QVERIFY(waitForOpenReads(shop, 2, *app));
        QVERIFY(m_service->calls().isEmpty());

        const QString name = m_alerting->open(shop, "a", checkout(), latency,
            QDateTime::currentDateTimeUtc().addSecs(-30), "p1", "Checkout is slow", "CRITICAL");
        const int before = openReads(shop);
        QVERIFY(m_service->waitForCalls(1, 20s));
        // Told after the first read that listed it, before the one after.
        QVERIFY2(openReads(shop) <= before + 1, qPrintable(QString::number(openReads(shop) - before)));
        const QJsonObject call = m_service->calls().constFirst();
        QCOMPARE(call.value("app").toString(), QStringLiteral("Nimbrel"));
        QCOMPARE(call.value("summary").toString(), QStringLiteral("Checkout is slow"));
        QCOMPARE(call.value("body").toString(), QStringLiteral("Critical \u00B7 checkout in shop-prod"));
        QCOMPARE(call.value("actions").toVariant().toStringList(),
            (QStringList{"default", "", "show", "Show", "console", "Open in console"}));

        // Still open at every read after: told no more.
        QVERIFY(waitForOpenReads(shop, openReads(shop) + 3, *app));
        QCOMPARE(summaries(m_service->calls()), QStringList{"Checkout is slow"});
        stop(*app);
        QVERIFY(SeenAlerts::load(SeenAlerts::path(home("cache/Nimbrel"))).alerts.contains(name));

        // The next run reads it open again, and knows it was told.
        const int beforeRestart = openReads(shop);
        app = startWindow();
        QVERIFY(waitForOpenReads(shop, beforeRestart + 3, *app));
        QTest::qWait(200);
        QCOMPARE(summaries(m_service->calls()), QStringList{"Checkout is slow"});

        m_alerting->close(name, QDateTime::currentDateTimeUtc());
        QVERIFY(m_service->waitForCalls(2, 20s));
        const QJsonObject resolved = m_service->calls().at(1);
        QCOMPARE(resolved.value("summary").toString(), QStringLiteral("Resolved: Checkout is slow"));
        QVERIFY2(resolved.value("body").toString().startsWith(u"checkout in shop-prod, open "),
            qPrintable(resolved.value("body").toString()));
        QVERIFY(waitForOpenReads(shop, openReads(shop) + 3, *app));
        QCOMPARE(summaries(m_service->calls()), (QStringList{"Checkout is slow", "Resolved: Checkout is slow"}));
        AppRun run;
        stop(*app, &run);
        QVERIFY2(!said(run.err).contains("desktop notifications are not shown"), run.err.constData());
    }

    // A project whose alerts this account may not list is noted once and asked again only after
    // ten minutes; the other project is read at every poll all the while, and nothing is told.
    void refusedProjectIsNotedOnceAndLeftAlone()
    {
        leaveWorkspace({shop, ledger});
        startService();
        m_alerting->refuse(ledger, 403, QStringLiteral("Permission monitoring.alerts.list denied."));
        auto app = startWindow();
        QVERIFY(waitForOpenReads(shop, 6, *app));
        QCOMPARE(m_alerting->requestCount(ledger), 1);
        // The ledger's charts are not touched by it: its discovery went on.
        QVERIFY(
            std::any_of(m_google->requests().cbegin(), m_google->requests().cend(), [](const RecordedRequest &request) {
                return request.path.startsWith("/v3/projects/ledger-prod/timeSeries");
            }));
        AppRun run;
        stop(*app, &run);
        const QByteArray note = "alerts of ledger-prod are not read: Alerts are not readable with this account: "
                                "Permission monitoring.alerts.list denied.";
        QCOMPARE(said(run.err).count(note), 1);
        QVERIFY(m_service->calls().isEmpty());
    }

    // With no notification service on the bus, the window goes on and the log says why once,
    // however many alerts open; once a service answers, what opens next is told there.
    void noNotificationServiceSaysWhyOnce()
    {
        leaveWorkspace({shop});
        const auto at = QDateTime::currentDateTimeUtc().addSecs(-60);
        m_alerting->open(shop, "a", checkout(), latency, at, "p1", "Checkout is slow", "CRITICAL");
        auto app = startWindow();
        QVERIFY(waitForOpenReads(shop, 2, *app));
        m_alerting->open(shop, "b", checkout(), latency, at, "p2", "Checkout errors", "ERROR");
        QVERIFY(waitForOpenReads(shop, openReads(shop) + 2, *app));

        startService();
        m_alerting->open(shop, "c", checkout(), latency, at, "p3", "Checkout is down", "CRITICAL");
        QVERIFY(m_service->waitForCalls(1, 20s));
        QVERIFY(waitForOpenReads(shop, openReads(shop) + 2, *app));
        // What opened while nobody could be told is not told late.
        QCOMPARE(summaries(m_service->calls()), QStringList{"Checkout is down"});
        AppRun run;
        stop(*app, &run);
        QCOMPARE(said(run.err).count("desktop notifications are not shown: no notification service answers on the "
                                     "session bus; org.freedesktop.DBus.Error.ServiceUnknown"),
            1);
    }

    // Without any session bus (the demo needs no keyring), the demo's open alert still lists and
    // the window stays up; the log says why notifications are not shown, once.
    void noSessionBusBreaksNothing()
    {
        auto app = launcher().start({QStringLiteral("--demo")}, {}, false);
        QVERIFY(app->waitForStarted());
        QTest::qWait(4 * pollMSecs);
        QCOMPARE(app->state(), QProcess::Running);
        AppRun run;
        stop(*app, &run);
        QCOMPARE(said(run.err).count("desktop notifications are not shown: no notification service answers on the "
                                     "session bus; there is no session bus"),
            1);
    }

    // `nimbrel --alerts` as a script runs it: the open alerts on standard output and nothing
    // else there, what went wrong on standard error, and an exit status that says whether asking
    // again later may help.
    void printsAlerts_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("says");
        QTest::addColumn<QByteArray>("prints");
        const QStringList alerts{"--alerts"};
        const QStringList csv{"--alerts", "--export", "csv"};
        const QStringList json{"--alerts", "--export", "json"};
        QTest::newRow("demo as text") << QStringList{"--demo", "--alerts"} << "demo" << 0 << QByteArray()
                                      << QByteArray("SEVERITY  POLICY");
        QTest::newRow("demo as csv") << QStringList{"--demo", "--alerts", "--export", "csv"} << "demo" << 0
                                     << QByteArray() << QByteArray("severity,policy,resource,project,opened,");
        QTest::newRow("demo as json") << QStringList{"--demo", "--alerts", "--export", "json"} << "demo" << 0
                                      << QByteArray() << QByteArray("\"alerts\"");
        QTest::newRow("saved as text") << alerts << "open" << 0 << QByteArray() << QByteArray("Checkout is slow");
        QTest::newRow("saved as csv") << csv << "open" << 0 << QByteArray()
                                      << QByteArray("CRITICAL,Checkout is slow,checkout,shop-prod,");
        QTest::newRow("saved as json") << json << "open" << 0 << QByteArray()
                                       << QByteArray("\"name\": \"projects/shop-prod/alerts/a\"");
        QTest::newRow("nothing open") << alerts << "none" << 0 << QByteArray() << QByteArray("No open alerts.\n");
        QTest::newRow("403") << csv << "403" << 1
                             << QByteArray("nimbrel: shop-prod: Alerts are not readable with this account: "
                                           "Permission denied.")
                             << QByteArray("severity,policy");
        QTest::newRow("404") << alerts << "404" << 1
                             << QByteArray("nimbrel: shop-prod: Alerts are not readable with this account: "
                                           "Not offered.")
                             << QByteArray("No open alerts.");
        QTest::newRow("500") << csv << "500" << 3
                             << QByteArray("nimbrel: shop-prod: Google answered 500: Internal error.")
                             << QByteArray("severity,policy");
        QTest::newRow("429") << json << "429" << 3
                             << QByteArray("nimbrel: shop-prod: Google answered 429: Quota exceeded.")
                             << QByteArray("\"alerts\"");
        QTest::newRow("time-out") << alerts + QStringList{"--timeout", "3"} << "silent" << 3
                                  << QByteArray("nimbrel: shop-prod: ") << QByteArray("No open alerts.");
        // One project refused, one read: the refusal decides, and what was read is printed.
        QTest::newRow("one of two refused")
            << csv << "ledger 403" << 1 << QByteArray("nimbrel: ledger-prod: Alerts are not readable")
            << QByteArray("CRITICAL,Checkout is slow,checkout,shop-prod,");
    }

    void printsAlerts()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, scenario);
        QFETCH(int, status);
        QFETCH(QByteArray, says);
        QFETCH(QByteArray, prints);
        leaveWorkspace(scenario == u"ledger 403" ? QStringList{shop, ledger} : QStringList{shop});
        if (scenario != u"none")
            m_alerting->open(shop, "a", checkout(), latency, QDateTime::currentDateTimeUtc().addSecs(-47 * 60), "p1",
                "Checkout is slow", "CRITICAL");
        if (scenario == u"403")
            m_alerting->refuse(shop, 403, QStringLiteral("Permission denied."));
        if (scenario == u"404")
            m_alerting->refuse(shop, 404, QStringLiteral("Not offered."));
        if (scenario == u"ledger 403")
            m_alerting->refuse(ledger, 403, QStringLiteral("Permission denied."));
        if (scenario == u"500")
            m_alerting->refuse(shop, 500, QStringLiteral("Internal error."));
        if (scenario == u"429")
            m_alerting->refuse(shop, 429, QStringLiteral("Quota exceeded."));
        if (scenario == u"silent") {
            m_override = [](const RecordedRequest &request) -> std::optional<FakeResponse> {
                if (request.path.endsWith("/alerts"))
                    return FakeResponse::never();
                return std::nullopt;
            };
        }

        const auto run = launcher().run(arguments, secrets());
        QVERIFY2(run.exitCode == status, run.err.constData());
        if (says.isEmpty())
            QVERIFY2(said(run.err).isEmpty(), run.err.constData());
        else
            QVERIFY2(run.err.contains(says), run.err.constData());
        QVERIFY2(run.out.contains(prints), run.out.constData());
        // Standard output carries only data: what went wrong is not among it.
        QVERIFY(!run.out.contains("nimbrel:"));
        QVERIFY(!run.out.contains("not readable"));
        if (arguments.contains(QStringLiteral("json"))) {
            QJsonParseError error;
            const auto document = QJsonDocument::fromJson(run.out, &error);
            QVERIFY2(error.error == QJsonParseError::NoError, run.out.constData());
            const auto listed = document.object().value("alerts").toArray();
            QCOMPARE(listed.size(), status == 0 ? 1 : 0);
            if (status == 0)
                QVERIFY(listed.at(0).toObject().value("name").toString().contains(u"/alerts/"));
        }
        if (scenario == u"demo") {
            // The demo's one open alert, and not the one that closed yesterday.
            QVERIFY(run.out.contains("checkout-api"));
            QVERIFY(!run.out.contains("orders-db"));
            QVERIFY(m_google->requests().isEmpty());
        }
        // A refusal is not asked again; a failing Google is, as often as a run retries.
        const int expectedReads = scenario == u"500" || scenario == u"429" ? 4 : 1;
        if (scenario != u"demo" && scenario != u"silent")
            QCOMPARE(openReads(shop), expectedReads);
    }
};

QTEST_GUILESS_MAIN(TestAlertLaunch)
#include "tst_alertlaunch.moc"
