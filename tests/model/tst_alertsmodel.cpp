#include "AlertsFixture.h"
#include "alerts/AlertMutes.h"
#include "alerts/AlertPolling.h"
#include "sources/DemoSource.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <numeric>

using namespace nbr;
using namespace nbr::test;

namespace {

QStringList ids(const QList<AlertRow> &rows)
{
    QStringList result;
    for (const auto &row : rows)
        result.append(row.alert.id());
    return result;
}

// The requests each minute of a steady run sent for a project, counted by the fake.
QList<int> perMinute(AlertsFixture &rig, AlertsModel &model, const QString &project, int minutes)
{
    QList<int> counts;
    for (int minute = 0; minute < minutes; ++minute) {
        const int before = rig.alerting.requestCount(project);
        if (!rig.minuteLater(model))
            return {};
        counts.append(rig.alerting.requestCount(project) - before);
    }
    return counts;
}

QStringList logged;
void keepMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    logged.append(message);
}

} // namespace

class TestAlertsModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void everyProjectsOpenAlertsNewestFirst()
    {
        AlertsFixture rig;
        rig.alerting.open("shop", "a", rig.run("checkout"), rig.latency, rig.now.addSecs(-3600), "p1", "Slow checkout");
        rig.alerting.open("shop", "b", FakeAlerting::resource("gcs_bucket", {{"bucket_name", "images"}}),
            "storage.googleapis.com/api/request_count", rig.now.addSecs(-60), "p2", "Bucket errors", "WARNING");
        rig.alerting.open("blog", "c", rig.run("web"), rig.latency, rig.now.addSecs(-600), "p9", "Blog slow", "ERROR");
        rig.alerting.setPolicies("shop",
            {FakeAlerting::policy("shop", "p1", "Checkout is slow", "CRITICAL", "Roll back the last deploy.",
                {{{"displayName", "p95 above 1 s"},
                    {"conditionThreshold",
                        QJsonObject{{"filter", R"(metric.type = "run.googleapis.com/request_latencies")"}}}}})});
        auto model = rig.makeModel();
        model->setProjects({"shop", "blog"});
        model->setResources({{"shop", {Resource(ResourceKind::cloudRun, "shop", "checkout")}}});
        QSignalSpy changed(model.get(), &AlertsModel::alertsChanged);
        model->start();
        QVERIFY(rig.settle(*model));
        QVERIFY(model->errors().isEmpty());
        QVERIFY(model->notes().isEmpty());

        QCOMPARE(ids(model->openAlerts()), (QStringList{"b", "c", "a"}));
        QCOMPARE(model->openCount(), 3);
        QCOMPARE(model->projectsWithOpenAlerts(), (QSet<QString>{"shop", "blog"}));
        QCOMPARE(model->resourcesWithOpenAlerts(), (QSet<QString>{"shop/cloudRun/checkout"}));
        const AlertRow checkout = model->openAlerts()[2];
        QCOMPARE(checkout.policyName, QStringLiteral("Checkout is slow"));
        QCOMPARE(checkout.severity, Severity::critical);
        QCOMPARE(checkout.documentation->content, QStringLiteral("Roll back the last deploy."));
        QCOMPARE(checkout.condition, QStringLiteral("p95 above 1 s"));
        // Without a policy read the alert's own snapshot names it.
        QCOMPARE(model->openAlerts()[1].policyName, QStringLiteral("Blog slow"));
        QCOMPARE(ids(model->filtered("warning")), QStringList{"b"});
        QCOMPARE(ids(model->filtered("blog")), QStringList{"c"});
        QVERIFY(changed.count() > 0);

        // The resource list arrives later than the alerts: places follow it.
        model->setResources({{"blog", {Resource(ResourceKind::cloudRun, "blog", "web")}}});
        QCOMPARE(model->resourcesWithOpenAlerts(), (QSet<QString>{"blog/cloudRun/web"}));
    }

    void sendsWhatGoogleAccepts()
    {
        AlertsFixture rig;
        auto model = rig.makeModel();
        model->setProjects({"shop:prod"});
        model->start();
        QVERIFY(rig.settle(*model));
        const auto &requests = rig.alerting.requests();
        QCOMPARE(requests.size(), 3);
        // The domain-scoped project ID is one path segment.
        QCOMPARE(requests[0].path, QByteArray("/v3/projects/shop%3Aprod/alerts"));
        QCOMPARE(requests[0].queryValue("filter"), QStringLiteral(R"(state="OPEN")"));
        QCOMPARE(requests[0].queryValue("pageSize"), QStringLiteral("1000"));
        QCOMPARE(requests[1].queryValue("filter"), QStringLiteral(R"(state="CLOSED")"));
        QCOMPARE(requests[1].queryValue("orderBy"), QStringLiteral("closeTime desc"));
        QCOMPARE(requests[2].path, QByteArray("/v3/projects/shop%3Aprod/alertPolicies"));
        QCOMPARE(requests[2].queryNames(), QList<QByteArray>{"pageSize"});
        // Billed to the project like every other read.
        QCOMPARE(requests[0].header("X-Goog-User-Project"), QByteArray("shop:prod"));
        QVERIFY(model->errors().isEmpty());
    }

    void followsPageTokens()
    {
        AlertsFixture rig;
        for (int i = 0; i < 7; ++i)
            rig.alerting.open("shop", QString::number(i), rig.run("checkout"), rig.latency, rig.now.addSecs(-60 * i));
        rig.alerting.setPageLimit(3);
        auto model = rig.makeModel();
        model->setProjects({"shop"});
        model->start();
        QVERIFY(rig.settle(*model));
        QVERIFY2(model->errors().isEmpty(), qPrintable(model->errors().value("shop")));
        QCOMPARE(model->openCount(), 7);
        const auto opens = std::count_if(rig.alerting.requests().cbegin(), rig.alerting.requests().cend(),
            [](const RecordedRequest &r) { return r.queryValue("filter") == QLatin1String(R"(state="OPEN")"); });
        QCOMPARE(opens, 3);
    }

    void steadyStateBudget()
    {
        AlertsFixture rig;
        rig.alerting.open("shop", "a", rig.run("checkout"), rig.latency, rig.now.addSecs(-600));
        auto model = rig.makeModel();
        model->setProjects({"shop", "blog"});
        model->start();
        QVERIFY(rig.settle(*model));
        const auto counts = perMinute(rig, *model, "shop", 30);
        QCOMPARE(counts.size(), 30);
        // Every minute the open alerts; every tenth also the policies.
        for (int count : counts)
            QVERIFY2(count >= 1 && count <= 2, qPrintable(QString::number(count)));
        QCOMPARE(std::accumulate(counts.cbegin(), counts.cend(), 0), 33);
    }

    void aClosedAlertIsLearnedFromGoogle()
    {
        AlertsFixture rig;
        const QString name = rig.alerting.open("shop", "a", rig.run("checkout"), rig.latency, rig.now.addSecs(-600));
        auto model = rig.makeModel();
        model->setProjects({"shop"});
        model->setResources({{"shop", {Resource(ResourceKind::cloudRun, "shop", "checkout")}}});
        model->start();
        QVERIFY(rig.settle(*model));
        QCOMPARE(model->openCount(), 1);
        QVERIFY(model->closedAlerts().isEmpty());

        for (int i = 0; i < 9; ++i)
            QVERIFY(rig.minuteLater(*model));
        const QDateTime closedAt = rig.now.addSecs(20);
        rig.alerting.close(name, closedAt);
        // The minute its policies are due too: they are put off, so it still makes two requests.
        const int before = rig.alerting.requestCount("shop");
        QVERIFY(rig.minuteLater(*model));
        QCOMPARE(rig.alerting.requestCount("shop") - before, 2);
        QCOMPARE(rig.alerting.requests().constLast().queryValue("filter"), QStringLiteral(R"(state="CLOSED")"));
        QCOMPARE(model->openCount(), 0);
        QCOMPARE(model->closedAlerts().size(), 1);
        QCOMPARE(model->closedAlerts()[0].alert.closeTime, std::optional<QDateTime>(closedAt));
        QVERIFY(model->projectsWithOpenAlerts().isEmpty());
        QVERIFY(model->resourcesWithOpenAlerts().isEmpty());
        // The span on the charts ends where the alert closed.
        const auto spans = model->spans("shop/cloudRun/checkout", {rig.now.addSecs(-3600), rig.now});
        QCOMPARE(spans.size(), 1);
        QCOMPARE(spans[0].end, closedAt);
        QVERIFY(!spans[0].open);
        // The policies come the minute after.
        const int policiesBefore = rig.alerting.requestCount("shop");
        QVERIFY(rig.minuteLater(*model));
        QCOMPARE(rig.alerting.requestCount("shop") - policiesBefore, 2);
        QCOMPARE(rig.alerting.requests().constLast().path, QByteArray("/v3/projects/shop/alertPolicies"));
    }

    void notReadable_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("no permission") << 403
                                       << "Permission monitoring.alerts.list denied on resource (or it may not exist).";
        QTest::newRow("not offered") << 404 << "Method not found.";
    }

    void notReadable()
    {
        QFETCH(int, status);
        QFETCH(QString, message);
        AlertsFixture rig;
        rig.alerting.refuse("shop", status, message);
        rig.alerting.open("blog", "c", rig.run("web"), rig.latency, rig.now.addSecs(-600));
        auto model = rig.makeModel();
        QSignalSpy notes(model.get(), &AlertsModel::notesChanged);
        model->setProjects({"shop", "blog"});
        model->start();
        QVERIFY(rig.settle(*model));
        QCOMPARE(model->notes().value("shop"), QStringLiteral("Alerts are not readable with this account: ") + message);
        QCOMPARE(notes.count(), 1);
        QVERIFY(model->errors().isEmpty());
        QCOMPARE(rig.alerting.requestCount("shop"), 1);
        // The other project is read as ever.
        QCOMPARE(model->openCount(), 1);

        // Asked again only every ten minutes, and still one note.
        const auto counts = perMinute(rig, *model, "shop", 30);
        QCOMPARE(counts.size(), 30);
        QCOMPARE(std::accumulate(counts.cbegin(), counts.cend(), 0), 3);
        for (int minute = 0; minute < 30; ++minute)
            QCOMPARE(counts[minute], minute % 10 == 9 ? 1 : 0);
        QCOMPARE(notes.count(), 1);
        // Nothing of it reaches the charts: the project's reads were never moved off its billing.
        QCOMPARE(rig.fallbacks, 0);

        // Granted meanwhile: the note goes at the next try.
        rig.alerting.allow("shop");
        rig.alerting.open("shop", "a", rig.run("checkout"), rig.latency, rig.now.addSecs(-60));
        for (int minute = 0; minute < 10 && model->notes().contains("shop"); ++minute)
            QVERIFY(rig.minuteLater(*model));
        QVERIFY(model->notes().isEmpty());
        QCOMPARE(notes.count(), 2);
        QCOMPARE(model->openCount(), 2);
    }

    void policiesNotReadableStillListTheAlerts()
    {
        AlertsFixture rig;
        rig.alerting.open("shop", "a", rig.run("checkout"), rig.latency, rig.now.addSecs(-600), "p1", "Slow checkout");
        rig.alerting.refuse("shop", 403, "Permission monitoring.alertPolicies.list denied.", "alertPolicies");
        logged.clear();
        const auto previous = qInstallMessageHandler(keepMessage);
        auto model = rig.makeModel();
        model->setProjects({"shop"});
        model->start();
        bool settled = rig.settle(*model);
        const auto counts = perMinute(rig, *model, "shop", 30);
        qInstallMessageHandler(previous);
        QVERIFY(settled);
        // Named by the alert's own snapshot of its policy; no note, no error.
        QCOMPARE(model->openAlerts()[0].policyName, QStringLiteral("Slow checkout"));
        QVERIFY(model->notes().isEmpty());
        QVERIFY(model->errors().isEmpty());
        // Asked again every ten minutes, said once.
        QCOMPARE(std::accumulate(counts.cbegin(), counts.cend(), 0), 33);
        const auto said = std::count_if(logged.cbegin(), logged.cend(), [](const QString &line) {
            return line.contains(QLatin1String("alert policies of shop could not be read"));
        });
        QCOMPARE(said, 1);
    }

    void aPassingFailureKeepsWhatWasRead()
    {
        AlertsFixture rig;
        rig.alerting.open("shop", "a", rig.run("checkout"), rig.latency, rig.now.addSecs(-600));
        auto model = rig.makeModel();
        model->setProjects({"shop"});
        model->start();
        QVERIFY(rig.settle(*model));
        rig.google.enqueue(FakeResponse::html(502, "<html>Bad gateway</html>"));
        QVERIFY(rig.minuteLater(*model));
        QCOMPARE(model->errors().value("shop"), QStringLiteral("Google answered 502: unknown error"));
        QVERIFY(model->isErrorTransient("shop"));
        QVERIFY(model->notes().isEmpty());
        QCOMPARE(model->openCount(), 1);
        // Tried again the next minute, as ever.
        QVERIFY(rig.minuteLater(*model));
        QVERIFY(model->errors().isEmpty());
        QCOMPARE(model->openCount(), 1);
    }

    void aProjectThatGoesIsForgotten()
    {
        AlertsFixture rig;
        rig.alerting.open("shop", "a", rig.run("checkout"), rig.latency, rig.now.addSecs(-600));
        rig.google.setLatency(std::chrono::milliseconds(300));
        auto model = rig.makeModel();
        model->setProjects({"shop"});
        model->start();
        QVERIFY(model->isReading("shop"));
        model->setProjects({});
        QVERIFY(!model->isReading());
        QTest::qWait(500);
        QCOMPARE(model->openCount(), 0);
        QVERIFY(!model->hasRead("shop"));

        // Back again: read afresh.
        rig.google.setLatency(std::chrono::milliseconds(0));
        model->setProjects({"shop"});
        QVERIFY(rig.settle(*model));
        QCOMPARE(model->openCount(), 1);

        // A model that goes while reading leaves nothing behind to call.
        rig.google.setLatency(std::chrono::milliseconds(200));
        model->poll();
        model.reset();
        QTest::qWait(400);
    }

    void demoProject()
    {
        const QDateTime launch(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC);
        auto demo = std::make_shared<DemoSource>(
            launch, QTimeZone(QByteArrayLiteral("UTC")), [launch] { return launch; },
            DemoSource::Delays{std::chrono::milliseconds(0), std::chrono::milliseconds(0)});
        AlertsModel model([launch] { return launch; }, [demo](const QString &) { return demo; });
        model.setProjects({DemoSource::projectID});
        model.setResources({{DemoSource::projectID, DemoSource::resources(DemoSource::projectID)}});
        model.start();
        QVERIFY(AlertsFixture::settle(model));
        QCOMPARE(model.openCount(), 1);
        const AlertRow &open = model.openAlerts()[0];
        QCOMPARE(open.target.selectionID(), DemoSource::projectID + QStringLiteral("/cloudRun/checkout-api"));
        QCOMPARE(open.policyName, QStringLiteral("Checkout latency p95 above 800 ms"));
        QCOMPARE(open.severity, Severity::critical);
        QVERIFY(open.documentation);
        // Opened as the incident (35 minutes before launch) lifted the latency over 800 ms.
        QVERIFY(open.alert.openTime);
        QVERIFY(*open.alert.openTime > demo->incidentStart && *open.alert.openTime < launch.addSecs(-25 * 60));
        QCOMPARE(model.closedAlerts().size(), 1);
        QCOMPARE(model.closedAlerts()[0].target.selectionID(),
            DemoSource::projectID + QStringLiteral("/cloudSQL/orders-db"));
        // Shaded on checkout-api's charts, reaching to now.
        const auto spans = model.spans(open.target.selectionID(), {launch.addSecs(-3600), launch});
        QCOMPARE(spans.size(), 1);
        QCOMPARE(spans[0].end, launch);
        QVERIFY(spans[0].open);
    }

    void mutesEndAsAsked()
    {
        AlertsFixture rig;
        QTemporaryDir folder;
        auto settings = std::make_shared<QSettings>(folder.filePath("settings.ini"), QSettings::IniFormat);
        const QString name
            = rig.alerting.open("shop", "a", rig.run("checkout"), rig.latency, rig.now.addSecs(-600), "p1");
        rig.alerting.open("shop", "b", rig.run("cart"), rig.latency, rig.now.addSecs(-600), "p2");
        AlertMutes mutes(settings, rig.clock());
        auto model = rig.makeModel();
        model->setMutes(&mutes);
        model->setProjects({"shop"});
        model->start();
        QVERIFY(rig.settle(*model));
        const QString p1 = QStringLiteral("projects/shop/alertPolicies/p1");
        const QString p2 = QStringLiteral("projects/shop/alertPolicies/p2");
        QSignalSpy changed(model.get(), &AlertsModel::alertsChanged);
        mutes.mute(p1, "shop", AlertMutes::Length::untilResolved);
        mutes.mute(p2, "shop", AlertMutes::Length::hour);
        QCOMPARE(changed.count(), 2);
        QVERIFY(model->isMuted(*model->alert(name)));

        // Kept in the settings for the next run.
        AlertMutes again(settings, rig.clock());
        QCOMPARE(again.mutes().size(), 2);

        QVERIFY(rig.minuteLater(*model));
        QVERIFY(mutes.isMuted(p1));
        rig.alerting.close(name, rig.now);
        QVERIFY(rig.minuteLater(*model));
        QVERIFY(!mutes.isMuted(p1));
        // An hour after it was made the other mute is over, and forgotten.
        rig.now = rig.now.addSecs(3600);
        model->poll();
        QVERIFY(rig.settle(*model));
        QVERIFY(!mutes.isMuted(p2));
        QVERIFY(AlertMutes(settings, rig.clock()).mutes().isEmpty());
        QVERIFY(settings->value(AlertMutes::settingsKey).toString() == QLatin1String("[]"));
    }

    // The window reads alerts every minute; only a stand-in Google on this machine may be read
    // more often, and only within bounds (a test of the built program polls in seconds).
    void pollInterval_data()
    {
        QTest::addColumn<QString>("monitoring");
        QTest::addColumn<QString>("variable");
        QTest::addColumn<qint64>("milliseconds");
        const QString loopback = "http://127.0.0.1:8123";
        QTest::newRow("unset") << loopback << QString() << qint64(60'000);
        QTest::newRow("a stand-in on this machine") << loopback << "1500" << qint64(1500);
        QTest::newRow("localhost") << "http://localhost:8123"
                                   << "250" << qint64(250);
        QTest::newRow("IPv6 loopback") << "http://[::1]:8123"
                                       << "100" << qint64(100);
        QTest::newRow("Google itself") << "https://monitoring.googleapis.com"
                                       << "1500" << qint64(60'000);
        QTest::newRow("a proxy elsewhere") << "https://monitoring.example.com"
                                           << "1500" << qint64(60'000);
        QTest::newRow("too often") << loopback << "10" << qint64(60'000);
        QTest::newRow("longer than the minute") << loopback << "120000" << qint64(60'000);
        QTest::newRow("not a number") << loopback << "fast" << qint64(60'000);
        QTest::newRow("negative") << loopback << "-5" << qint64(60'000);
    }

    void pollInterval()
    {
        QFETCH(QString, monitoring);
        QFETCH(QString, variable);
        QFETCH(qint64, milliseconds);
        auto endpoints = GoogleEndpoints::google();
        endpoints.monitoring = QUrl(monitoring);
        QProcessEnvironment environment;
        if (!variable.isNull())
            environment.insert("NBR_ALERT_POLL_MS", variable);
        QCOMPARE(AlertPolling::interval(endpoints, environment).count(), milliseconds);
    }
};

QTEST_GUILESS_MAIN(TestAlertsModel)
#include "tst_alertsmodel.moc"
