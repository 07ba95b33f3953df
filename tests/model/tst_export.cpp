#include "ModelFixture.h"
#include "export/PanelExport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace nbr;
using namespace nbr::test;

// What `nimbrel --export` prints, from the model: the demo's numbers are a function of the clock
// and the time zone, both fixed here, so the text is the same on every run.
class TestExport : public QObject
{
    Q_OBJECT

    std::unique_ptr<ModelFixture> f;

    static QString golden(const char *name)
    {
        QFile file(QStringLiteral(NBR_GOLDEN_DIR "/") + QString::fromLatin1(name));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private Q_SLOTS:
    void init() { f = std::make_unique<ModelFixture>(); }
    void cleanup() { f.reset(); }

    void demoPanelAsCSV()
    {
        auto model = f->makeDemoModel();
        const auto result = PanelExport::run(*model, QStringLiteral("demo-shop-prod/cloudRun/checkout-api"),
            QStringLiteral("run.latency"), PanelExport::Format::csv);
        QCOMPARE(result.problems, QStringList());
        QCOMPARE(result.exitCode, 0);
        const QString expected = golden("demo-checkout-latency-hour1.csv");
        QVERIFY(!expected.isEmpty());
        QCOMPARE(result.output, expected);
    }

    // Every panel when none is named: a table each, after its id and title.
    void demoResourceAsJSON()
    {
        auto model = f->makeDemoModel();
        model->time()->setComparison(Comparison::dayBefore, false);
        const auto result = PanelExport::run(
            *model, QStringLiteral("demo-shop-prod/cloudSQL/orders-db"), std::nullopt, PanelExport::Format::json);
        QCOMPARE(result.exitCode, 0);
        const auto json = QJsonDocument::fromJson(result.output.toUtf8()).object();
        QCOMPARE(json.value(u"resource").toString(), QStringLiteral("demo-shop-prod/cloudSQL/orders-db"));
        const auto panels = json.value(u"panels").toArray();
        QCOMPARE(panels.size(), 5);
        QCOMPARE(panels[0].toObject().value(u"panel").toString(), QStringLiteral("pg.transactions"));
        const auto series = panels[0].toObject().value(u"series").toArray();
        QCOMPARE(series.size(), 2);
        QCOMPARE(series[1].toObject().value(u"name").toString(), QStringLiteral("Transactions · a day ago"));
        QVERIFY(!series[1].toObject().value(u"points").toArray().isEmpty());
    }

    void failures_data()
    {
        QTest::addColumn<QString>("resource");
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QString>("problem");
        QTest::newRow("unknown resource") << "demo-shop-prod/cloudRun/nope"
                                          << ""
                                          << "no resource demo-shop-prod/cloudRun/nope";
        QTest::newRow("project not in the workspace")
            << "elsewhere/bucket/logs"
            << ""
            << "no resource elsewhere/bucket/logs (the project elsewhere is not in the workspace)";
        QTest::newRow("unknown panel") << "demo-shop-prod/bucket/shop-backups"
                                       << "run.latency"
                                       << "no panel run.latency for demo-shop-prod/bucket/shop-backups "
                                          "(gcs.requests, gcs.egress, gcs.size)";
    }

    void failures()
    {
        QFETCH(QString, resource);
        QFETCH(QString, panel);
        QFETCH(QString, problem);
        auto model = f->makeDemoModel();
        const auto result = PanelExport::run(
            *model, resource, panel.isEmpty() ? std::nullopt : std::optional(panel), PanelExport::Format::csv);
        QCOMPARE(result.exitCode, 1);
        QCOMPARE(result.problems, QStringList{problem});
        QVERIFY(result.output.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestExport)
#include "tst_export.moc"
