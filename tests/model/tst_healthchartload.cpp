#include "HealthFixture.h"
#include "health/HealthCardCharts.h"
#include "loading/PanelLoad.h"

#include <QSignalSpy>
#include <QTest>

using namespace nbr;
using namespace nbr::test;

Q_DECLARE_METATYPE(nbr::PanelLoad::Chart)

namespace {

ObjectiveHealth objective(const QString &service, const QString &id, const QString &name, qint64 periodSeconds)
{
    const QString serviceName = QStringLiteral("projects/shop-prod/services/") + service;
    return {Service{serviceName, service},
        ServiceLevelObjective{
            serviceName + QStringLiteral("/serviceLevelObjectives/") + id, name, 0.999, periodSeconds, std::nullopt},
        {}, std::nullopt};
}

const UptimeCheck home{"projects/shop-prod/uptimeCheckConfigs/home-1", "Home page", "https://shop.example.com/", {}};

PanelLoad::Chart chartWithID(const QList<PanelLoad::Chart> &charts, const QString &id)
{
    for (const auto &chart : charts) {
        if (chart.panel.id == id)
            return chart;
    }
    return {};
}

} // namespace

// The load of a service-health chart: read through the project's source with its own queries,
// as a card's load is, with the same window, comparison and failure rules.
class TestHealthChartLoad : public QObject
{
    Q_OBJECT

    std::unique_ptr<HealthFixture> f;

private Q_SLOTS:
    void init() { f = std::make_unique<HealthFixture>(); }
    void cleanup() { f.reset(); }

    void readsItsQueriesOverTheWindow_data()
    {
        QTest::addColumn<PanelLoad::Chart>("chart");
        QTest::addColumn<QStringList>("filters");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<double>>("latest");

        const QString availability = "\"projects/shop-prod/services/checkout/serviceLevelObjectives/availability\"";
        const auto slo
            = HealthCardCharts::forObjective("shop-prod", objective("checkout", "availability", "A", 2592000));
        QTest::newRow("budget in percent")
            << chartWithID(slo, "slo.budget") << QStringList{"select_slo_budget_fraction(" + availability + ")"}
            << QStringList{"Budget remaining"} << QList<double>{40};
        QTest::newRow("both burn rates, one request each")
            << chartWithID(slo, "slo.burnRate")
            << QStringList{"select_slo_burn_rate(" + availability + ", \"1h\")",
                   "select_slo_burn_rate(" + availability + ", \"6h\")"}
            << QStringList{"Burn rate over 1h", "Burn rate over 6h"} << QList<double>{16, 7.5};

        const QString passed = "metric.type = \"monitoring.googleapis.com/uptime_check/check_passed\" AND "
                               "metric.labels.check_id = \"home-1\" AND metric.labels.checker_location = ";
        QTest::newRow("a check from one location")
            << chartWithID(HealthCardCharts::forUptime("shop-prod", home, "usa-iowa"), "uptime.passed")
            << QStringList{passed + "\"usa-iowa\""} << QStringList{"Checks passed"} << QList<double>{0};
        QTest::newRow("a check from each region, a line each")
            << chartWithID(
                   HealthCardCharts::forCheck("shop-prod", home, {"eur-belgium", "apac-singapore"}), "uptime.passed")
            << QStringList{passed + "\"eur-belgium\"", passed + "\"apac-singapore\""}
            << QStringList{"Belgium", "Singapore"} << QList<double>{100, 50};
    }

    void readsItsQueriesOverTheWindow()
    {
        QFETCH(PanelLoad::Chart, chart);
        QFETCH(QStringList, filters);
        QFETCH(QStringList, names);
        QFETCH(QList<double>, latest);
        auto model = f->makeHealthModel();
        PanelLoad load(model->time(), model->projects(), chart);
        QVERIFY(!load.resource());
        QCOMPARE(load.project(), QStringLiteral("shop-prod"));
        load.setActive(true);
        QTRY_VERIFY(load.isSettled());
        QCOMPARE(load.error(), std::nullopt);

        const auto window = model->time()->window();
        const auto requests = f->seriesRequests();
        QCOMPARE(requests.size(), filters.size());
        for (qsizetype i = 0; i < requests.size(); ++i) {
            QCOMPARE(requests[i].path, QByteArray("/v3/projects/shop-prod/timeSeries"));
            QCOMPARE(requests[i].queryValue("filter"), filters[i]);
            QCOMPARE(requests[i].queryValue("interval.startTime"), window.start.toString(Qt::ISODate));
            QCOMPARE(requests[i].queryValue("interval.endTime"), window.end.toString(Qt::ISODate));
        }
        QCOMPARE(load.series().size(), names.size());
        for (qsizetype i = 0; i < names.size(); ++i) {
            QCOMPARE(load.series()[i].name, names[i]);
            QVERIFY(load.series()[i].points.size() > 1);
            QCOMPARE(load.series()[i].latest()->value, latest[i]);
            // What "Show query" says it read.
            QCOMPARE(load.lastFetch()->pages.value(names[i]), 1);
        }
        QCOMPARE(load.lastFetch()->window, window);
        QVERIFY(!load.lastFetch()->generated);
    }

    // Two objectives' charts of the same kind are different cards: their keys differ, and a
    // chart's key stands where a resource's would.
    void keyNamesWhatItShows()
    {
        auto model = f->makeHealthModel();
        const auto a = chartWithID(
            HealthCardCharts::forObjective("shop-prod", objective("checkout", "availability", "A", 86400)),
            "slo.budget");
        const auto b = chartWithID(
            HealthCardCharts::forObjective("shop-prod", objective("checkout", "latency", "B", 86400)), "slo.budget");
        PanelLoad first(model->time(), model->projects(), a);
        PanelLoad second(model->time(), model->projects(), b);
        QVERIFY(first.key() != second.key());
        QCOMPARE(first.key().section(u'|', 0, 0),
            QStringLiteral(
                "shop-prod/health/projects/shop-prod/services/checkout/serviceLevelObjectives/availability"));
        QCOMPARE(first.key().section(u'|', 1, 1), QStringLiteral("slo.budget"));
        QCOMPARE(first.query().section(u'|', 0, 1), first.key().section(u'|', 0, 1));
    }

    // Compared with the day before, the same queries are read over the window a day back and
    // shown at today's instants, named as past.
    void comparisonReadsThePastTheSameWay()
    {
        auto model = f->makeHealthModel();
        model->time()->setComparison(Comparison::dayBefore);
        const auto chart = chartWithID(
            HealthCardCharts::forObjective("shop-prod", objective("checkout", "availability", "A", 2592000)),
            "slo.burnRate");
        PanelLoad load(model->time(), model->projects(), chart);
        load.setActive(true);
        QTRY_VERIFY(load.isSettled());
        QCOMPARE(load.error(), std::nullopt);
        QCOMPARE(load.pastError(), std::nullopt);
        const auto window = model->time()->window();
        const auto requests = f->seriesRequests();
        QCOMPARE(requests.size(), 4);
        QCOMPARE(requests[2].queryValue("filter"), requests[0].queryValue("filter"));
        QCOMPARE(requests[3].queryValue("filter"), requests[1].queryValue("filter"));
        QCOMPARE(requests[2].queryValue("interval.endTime"), window.end.addDays(-1).toString(Qt::ISODate));
        QCOMPARE(load.past().size(), 2);
        QCOMPARE(load.past()[0].name, QStringLiteral("Burn rate over 1h · a day ago"));
        QCOMPARE(load.past()[0].points.constLast().date, load.series()[0].points.constLast().date);
    }

    // Google's refusal is the card's error, in Google's words; nothing is shown as data.
    void refusalIsTheCardsError()
    {
        auto model = f->makeHealthModel();
        auto row = objective("checkout", "availability", "A", 86400);
        row.service.name = "projects/locked-prod/services/checkout";
        row.objective.name = "projects/locked-prod/services/checkout/serviceLevelObjectives/availability";
        const auto chart = chartWithID(HealthCardCharts::forObjective("locked-prod", row), "slo.compliance");
        PanelLoad load(model->time(), model->projects(), chart);
        QSignalSpy finished(&load, &PanelLoad::finished);
        load.setActive(true);
        QVERIFY(finished.wait());
        QCOMPARE(load.error(), "Google answered 403: " + f->refusal);
        QVERIFY(load.series().isEmpty());
        QVERIFY(!load.hasPoints());
    }

    // Inactive, it reads nothing; it follows the window's 30-second steps like any card.
    void loadsWhileActiveAndPerStep()
    {
        auto model = f->makeHealthModel();
        const auto chart = chartWithID(HealthCardCharts::forUptime("shop-prod", home, "usa-iowa"), "uptime.latency");
        PanelLoad load(model->time(), model->projects(), chart);
        model->time()->setNow(model->time()->now().addSecs(60));
        QCOMPARE(load.loadsStarted(), 0);
        QCOMPARE(f->seriesRequests().size(), 0);
        load.setActive(true);
        QTRY_VERIFY(load.isSettled());
        QCOMPARE(load.series().value(0).latest()->value, 80.0);
        f->now = model->time()->now().addSecs(30);
        model->tick();
        QCOMPARE(load.loadsStarted(), 2);
        QTRY_VERIFY(load.isSettled());
        QCOMPARE(f->seriesRequests().size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestHealthChartLoad)
#include "tst_healthchartload.moc"
