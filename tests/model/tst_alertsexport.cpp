#include "AlertsFixture.h"
#include "alerts/AlertsExport.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace nbr;
using namespace nbr::test;

class TestAlertsExport : public QObject
{
    Q_OBJECT

    // Two alerts of the shop, none of the blog.
    static void twoAlerts(AlertsFixture &rig)
    {
        rig.alerting.open("shop", "a", rig.run("checkout"), rig.latency, rig.now.addSecs(-47 * 60), "p1",
            "Checkout is slow", "CRITICAL");
        rig.alerting.open("shop", "b", FakeAlerting::resource("gcs_bucket", {{"bucket_name", "images"}}),
            "storage.googleapis.com/api/request_count", rig.now.addSecs(-125 * 60), "p2", "Errors, \"5xx\" and more",
            "WARNING");
    }

private Q_SLOTS:
    void text()
    {
        AlertsFixture rig;
        twoAlerts(rig);
        auto model = rig.makeModel();
        model->setProjects({"shop", "blog"});
        const auto result = AlertsExport::run(*model, AlertsExport::Format::text);
        QCOMPARE(result.exitCode, 0);
        QVERIFY(result.problems.isEmpty());
        QCOMPARE(result.output,
            QStringLiteral(
                "SEVERITY  POLICY                  RESOURCE  PROJECT  OPEN FOR   CONDITION\n"
                "Critical  Checkout is slow        checkout  shop     47 min     run.googleapis.com/request_latencies\n"
                "Warning   Errors, \"5xx\" and more  images    shop     2 h 5 min  "
                "storage.googleapis.com/api/request_count\n"));
        // Read once: the model is not left polling.
        QVERIFY(!model->isStarted());
    }

    void csv()
    {
        AlertsFixture rig;
        twoAlerts(rig);
        auto model = rig.makeModel();
        model->setProjects({"shop"});
        const auto result = AlertsExport::run(*model, AlertsExport::Format::csv);
        QCOMPARE(result.exitCode, 0);
        const auto lines = result.output.split(QStringLiteral("\r\n"));
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines[0], QStringLiteral("severity,policy,resource,project,opened,condition,alert,console"));
        QCOMPARE(lines[2],
            QStringLiteral("WARNING,\"Errors, \"\"5xx\"\" and more\",images,shop,2026-03-02T07:55:00Z,"
                           "storage.googleapis.com/api/request_count,projects/shop/alerts/b,"
                           "https://console.cloud.google.com/monitoring/alerting/incidents/b?project=shop"));
        QCOMPARE(lines[3], QString());
    }

    void json()
    {
        AlertsFixture rig;
        twoAlerts(rig);
        auto model = rig.makeModel();
        model->setProjects({"shop"});
        model->setResources({{"shop", {Resource(ResourceKind::cloudRun, "shop", "checkout")}}});
        const auto result = AlertsExport::run(*model, AlertsExport::Format::json);
        QCOMPARE(result.exitCode, 0);
        const auto alerts = QJsonDocument::fromJson(result.output.toUtf8()).object().value("alerts").toArray();
        QCOMPARE(alerts.size(), 2);
        const auto first = alerts[0].toObject();
        QCOMPARE(first.value("name").toString(), QStringLiteral("projects/shop/alerts/a"));
        QCOMPARE(first.value("severity").toString(), QStringLiteral("CRITICAL"));
        QCOMPARE(first.value("resourceID").toString(), QStringLiteral("shop/cloudRun/checkout"));
        QCOMPARE(first.value("openTime").toString(), QStringLiteral("2026-03-02T09:13:00Z"));
        QVERIFY(!alerts[1].toObject().contains("resourceID"));
    }

    // The exit status tells a script whether asking again later may help: a refusal (1) does not
    // pass by waiting, a failing Google (3) may.
    void aProjectNotReadFailsTheRun_data()
    {
        QTest::addColumn<int>("shopStatus"); // 0: read
        QTest::addColumn<int>("blogStatus");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("problems");
        QTest::addColumn<int>("lines");
        const QString refused = "blog: Alerts are not readable with this account: Permission denied.";
        QTest::newRow("no permission") << 0 << 403 << 1 << QStringList{refused} << 3;
        QTest::newRow("not offered") << 0 << 404 << 1
                                     << QStringList{"blog: Alerts are not readable with this account: Not found."} << 3;
        QTest::newRow("server error") << 0 << 500 << 3 << QStringList{"blog: Google answered 500: Internal error."}
                                      << 3;
        QTest::newRow("asked to wait") << 0 << 429 << 3 << QStringList{"blog: Google answered 429: Quota exceeded."}
                                       << 3;
        QTest::newRow("token refused") << 0 << 401 << 1
                                       << QStringList{"blog: Google answered 401: Invalid credentials."} << 3;
        // A refusal decides, whatever else failed.
        QTest::newRow("refused and failing")
            << 500 << 403 << 1 << QStringList{"shop: Google answered 500: Internal error.", refused} << 1;
    }

    void aProjectNotReadFailsTheRun()
    {
        QFETCH(int, shopStatus);
        QFETCH(int, blogStatus);
        QFETCH(int, exitCode);
        QFETCH(QStringList, problems);
        QFETCH(int, lines);
        const QHash<int, QString> messages{{401, "Invalid credentials."}, {403, "Permission denied."},
            {404, "Not found."}, {429, "Quota exceeded."}, {500, "Internal error."}};
        AlertsFixture rig;
        twoAlerts(rig);
        if (shopStatus)
            rig.alerting.refuse("shop", shopStatus, messages.value(shopStatus));
        rig.alerting.refuse("blog", blogStatus, messages.value(blogStatus));
        auto model = rig.makeModel();
        model->setProjects({"shop", "blog"});
        const auto result = AlertsExport::run(*model, AlertsExport::Format::text);
        QCOMPARE(result.exitCode, exitCode);
        QCOMPARE(result.problems, problems);
        // What could be read is printed all the same.
        QCOMPARE(result.output.count(u'\n'), lines);
    }

    void nothingOpen()
    {
        AlertsFixture rig;
        auto model = rig.makeModel();
        model->setProjects({"shop"});
        const auto result = AlertsExport::run(*model, AlertsExport::Format::text);
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(result.output, QStringLiteral("No open alerts.\n"));
        QCOMPARE(AlertsExport::render({}, AlertsExport::Format::json, rig.now),
            QStringLiteral("{\n    \"alerts\": [\n    ]\n}\n"));
    }

    void givesUpInTime()
    {
        AlertsFixture rig;
        rig.google.enqueue(FakeResponse::never());
        auto model = rig.makeModel();
        model->setProjects({"shop"});
        const auto result = AlertsExport::run(*model, AlertsExport::Format::text, 300);
        // Google may answer next time: a script should ask again later.
        QCOMPARE(result.exitCode, 3);
        QCOMPARE(result.problems, QStringList{"shop: gave up waiting for its alerts"});
    }
};

QTEST_GUILESS_MAIN(TestAlertsExport)
#include "tst_alertsexport.moc"
