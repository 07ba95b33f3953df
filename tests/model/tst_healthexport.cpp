#include "FakeServiceHealth.h"
#include "ModelFixture.h"
#include "health/HealthExport.h"
#include "health/ServiceHealthModel.h"
#include "sources/GoogleMonitoringSource.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace nbr;
using namespace nbr::test;

Q_DECLARE_METATYPE(std::optional<QString>)

// What `nimbrel --export … --select <project>/health` prints, from the models.
class TestHealthExport : public QObject
{
    Q_OBJECT

    std::unique_ptr<ModelFixture> f;

private Q_SLOTS:
    void init() { f = std::make_unique<ModelFixture>(); }
    void cleanup() { f.reset(); }

    void selections_data()
    {
        QTest::addColumn<QString>("selection");
        QTest::addColumn<std::optional<QString>>("project");
        QTest::newRow("a health page") << "shop-prod/health" << std::optional<QString>("shop-prod");
        QTest::newRow("a domain-scoped project")
            << "example.com:shop/health" << std::optional<QString>("example.com:shop");
        QTest::newRow("a resource") << "shop-prod/cloudRun/health" << std::optional<QString>();
        QTest::newRow("a project alone") << "shop-prod" << std::optional<QString>();
        QTest::newRow("no project") << "/health" << std::optional<QString>();
    }

    void selections()
    {
        QFETCH(QString, selection);
        QTEST(HealthExport::projectOfSelection(selection), "project");
    }

    void demoAsCSV()
    {
        auto model = f->makeDemoModel();
        const auto result = HealthExport::run(*model, DemoSource::projectID, HealthExport::Format::csv);
        QCOMPARE(result.problems, QStringList());
        QCOMPARE(result.exitCode, 0);
        const auto lines = result.output.split("\r\n");
        QCOMPARE(lines[0], QStringLiteral("# objectives"));
        QCOMPARE(lines[1],
            QStringLiteral("service,objective,goal,period,compliance,budget remaining,burn rate 1h,"
                           "burn rate 6h,state"));
        // Least budget first: the burning one.
        QVERIFY2(
            lines[2].startsWith("Checkout API,Checkout requests succeed,0.999,rolling 30 days,"), qPrintable(lines[2]));
        QVERIFY(lines[2].endsWith(",Burning fast"));
        QCOMPARE(lines[6], QString());
        QCOMPARE(lines[7], QStringLiteral("# uptime checks"));
        QCOMPARE(lines[8],
            QStringLiteral("check,resource,location,state,passed over range,latest passed,latency (ms),"
                           "mean latency (ms)"));
        QCOMPARE(lines.filter(",Failing,").size(), 1);
        QVERIFY(lines.filter(",Failing,")[0].startsWith(
            "Checkout API health,https://api.shop.example.com/healthz,apac-singapore,Failing,"));
        QCOMPARE(lines.filter(",Passing,").size(), 8);
    }

    void demoAsJSON()
    {
        auto model = f->makeDemoModel();
        const auto result = HealthExport::run(*model, DemoSource::projectID, HealthExport::Format::json);
        QCOMPARE(result.exitCode, 0);
        const auto json = QJsonDocument::fromJson(result.output.toUtf8()).object();
        QCOMPARE(json.value("project").toString(), DemoSource::projectID);
        const auto objectives = json.value("objectives").toArray();
        QCOMPARE(objectives.size(), 4);
        const auto burning = objectives[0].toObject();
        QCOMPARE(burning.value("state").toString(), QStringLiteral("burningFast"));
        QVERIFY(burning.value("burnRate1h").toDouble() > 14.4);
        QVERIFY(burning.value("burnRule").toString().contains("above 14.4"));
        QCOMPARE(json.value("uptime").toArray().size(), 9);
        // Over the model's window (the last hour).
        QCOMPARE(json.value("uptimeWindow").toObject().value("end").toString(),
            model->time()->window().end.toUTC().toString(Qt::ISODate));
    }

    void unknownProject()
    {
        auto model = f->makeDemoModel();
        const auto result = HealthExport::run(*model, "nobody-prod", HealthExport::Format::csv);
        QCOMPARE(result.exitCode, 1);
        QCOMPARE(result.problems, QStringList{"no project nobody-prod in the workspace"});
        QVERIFY(result.output.isEmpty());
    }

    // A refused project exports what it has (nothing) and says why; the exit status says so.
    void refusedProject()
    {
        FakeServiceHealth fake;
        fake.refuse("locked-prod", "Permission denied.");
        f->google.setHandler(fake.handler());
        auto sourceFor = [this](const QString &) -> std::shared_ptr<MetricsSource> {
            auto token = []() -> QCoro::Task<QString> { co_return QStringLiteral("ya29.token"); };
            return std::make_shared<GoogleMonitoringSource>(token, std::nullopt, &f->network, f->google.url());
        };
        ServiceHealthModel model(Clock([this] { return f->now; }), sourceFor);
        const auto result = HealthExport::run(model, "locked-prod", HealthExport::Format::csv);
        QCOMPARE(result.exitCode, 1);
        QCOMPARE(result.problems,
            (QStringList{"locked-prod/health: objectives: Google answered 403: Permission denied.",
                "locked-prod/health: uptime checks: Google answered 403: Permission denied."}));
        QCOMPARE(result.output.count("\r\n"), 5);
    }

    // Fields with commas or quotes are quoted as RFC 4180 wants.
    void csvQuoting()
    {
        ProjectHealth health;
        ServiceLevelObjective objective{
            "projects/p/services/s/serviceLevelObjectives/o", "Fast, \"really\"", 0.99, 86400, std::nullopt};
        health.objectives.append({Service{"projects/p/services/s", "Shop"}, objective, {}, std::nullopt});
        const auto lines = HealthExport::csv(health).split("\r\n");
        QCOMPARE(lines[2], QStringLiteral("Shop,\"Fast, \"\"really\"\"\",0.99,rolling 1 day,,,,,No data"));
    }
};

QTEST_GUILESS_MAIN(TestHealthExport)
#include "tst_healthexport.moc"
