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

    void aProjectNotReadFailsTheRun_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("problem");
        QTest::newRow("no permission") << 403 << "blog: Alerts are not readable with this account: Permission denied.";
        QTest::newRow("server error") << 500 << "blog: Google answered 500: Permission denied.";
    }

    void aProjectNotReadFailsTheRun()
    {
        QFETCH(int, status);
        QFETCH(QString, problem);
        AlertsFixture rig;
        twoAlerts(rig);
        rig.alerting.refuse("blog", status, "Permission denied.");
        auto model = rig.makeModel();
        model->setProjects({"shop", "blog"});
        const auto result = AlertsExport::run(*model, AlertsExport::Format::text);
        QCOMPARE(result.exitCode, 1);
        QCOMPARE(result.problems, QStringList{problem});
        // What could be read is printed all the same.
        QCOMPARE(result.output.count(u'\n'), 3);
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
        QCOMPARE(result.exitCode, 1);
        QCOMPARE(result.problems, QStringList{"shop: gave up waiting for its alerts"});
    }
};

QTEST_GUILESS_MAIN(TestAlertsExport)
#include "tst_alertsexport.moc"
