#include "AwaitTask.h"
#include "health/HealthCharts.h"
#include "health/HealthReader.h"
#include "sources/DemoHealth.h"
#include "sources/DemoLists.h"
#include "sources/DemoSource.h"

#include <QTest>

using namespace nbr;
using nbr::test::awaitTask;

namespace {
const QDateTime launch(QDate(2026, 3, 4), QTime(12, 0), Qt::UTC);
} // namespace

// The demo's service health comes in Google's shape and is read by the same decoders: four
// objectives, one burning fast; three checks from three regions, one failing from one region.
class TestDemoHealth : public QObject
{
    Q_OBJECT

    QDateTime m_now;
    std::shared_ptr<DemoSource> m_demo;

    ProjectHealth read(const TimeWindow &window)
    {
        return awaitTask(HealthReader::read(m_demo, DemoSource::projectID, {}, {}, window, m_now));
    }

    TimeWindow lastHour() const { return {m_now.addSecs(-3600), m_now}; }

private Q_SLOTS:
    void init()
    {
        m_now = launch;
        m_demo = std::make_shared<DemoSource>(launch, QTimeZone(QByteArrayLiteral("UTC")),
            Clock([this] { return m_now; }), DemoDelays{std::chrono::milliseconds(0), std::chrono::milliseconds(0)});
    }

    void objectivesOneBurningFast_data()
    {
        QTest::addColumn<int>("minutesAfterLaunch");
        QTest::newRow("at launch") << 0;
        QTest::newRow("long after the demo incident") << 6 * 60;
    }

    void objectivesOneBurningFast()
    {
        QFETCH(int, minutesAfterLaunch);
        m_now = launch.addSecs(60 * minutesAfterLaunch);
        const auto health = read(lastHour());
        QCOMPARE(health.sloError, std::nullopt);
        QCOMPARE(health.objectives.size(), 4);
        QStringList burning;
        for (const auto &row : health.objectives) {
            QVERIFY2(row.numbers.compliance && row.numbers.budgetRemaining && row.numbers.burnRate1h
                    && row.numbers.burnRate6h,
                qPrintable(row.objective.displayName));
            // The compliance agrees with the budget: 1 − compliance is the spent share of 1 − goal.
            QVERIFY(qAbs((1 - *row.numbers.compliance) / (1 - row.objective.goal) - (1 - *row.numbers.budgetRemaining))
                < 1e-9);
            if (row.state() == SloState::burningFast)
                burning.append(row.objective.displayName);
            else
                QCOMPARE(row.state(), SloState::ok);
        }
        QCOMPARE(burning, QStringList{"Checkout requests succeed"});
        // Sorted by budget: the burning one has the least left.
        QCOMPARE(health.objectives.first().objective.displayName, QStringLiteral("Checkout requests succeed"));
        QCOMPARE(health.objectives.first().service.displayName, QStringLiteral("Checkout API"));
        QVERIFY(health.needsAttention());
    }

    void uptimeOneFailingInOneRegion()
    {
        const auto health = read(lastHour());
        QCOMPARE(health.uptimeError, std::nullopt);
        QCOMPARE(health.uptime.locations, (QStringList{"apac-singapore", "eur-belgium", "usa-iowa"}));
        QCOMPARE(health.uptime.checks.size(), 3);
        QStringList failing;
        for (const auto &check : health.uptime.checks) {
            QCOMPARE(check.resource.left(8), QStringLiteral("https://"));
            for (const auto &location : health.uptime.locations) {
                const auto cell = health.uptime.cell(check.id(), location);
                QVERIFY(cell.latencyMs && *cell.latencyMs > 0);
                if (cell.state == UptimeState::failing)
                    failing.append(check.displayName + '@' + location);
                else
                    QCOMPARE(cell.state, UptimeState::passing);
            }
        }
        QCOMPARE(failing, QStringList{"Checkout API health@apac-singapore"});
        // Failing for the last 35 minutes of the hour.
        const auto cell = health.uptime.cell("checkout-health-9a41", "apac-singapore");
        QVERIFY2(*cell.passedOverRange > 0.35 && *cell.passedOverRange < 0.5,
            qPrintable(QString::number(*cell.passedOverRange)));
        // Over a day, mostly passing still.
        const auto day = read({m_now.addDays(-1), m_now});
        QVERIFY(*day.uptime.cell("checkout-health-9a41", "apac-singapore").passedOverRange > 0.95);
    }

    void deterministic() { QCOMPARE(read(lastHour()), read(lastHour())); }

    // The same answers serve a chart over any window.
    void charts()
    {
        const auto health = read(lastHour());
        const auto &burning = health.objectives.first().objective;
        const auto burnChart = HealthCharts::forObjective(DemoSource::projectID, burning)[1];
        const TimeWindow twelveHours{m_now.addSecs(-12 * 3600), m_now};
        const auto burn = awaitTask(HealthCharts::fetch(m_demo, burnChart, twelveHours));
        QCOMPARE(burn.size(), 2);
        QCOMPARE(burn[0].name, QStringLiteral("Burn rate over 1h"));
        // Calm before the burn began three and a half hours before launch.
        QVERIFY(burn[0].points.constFirst().value < 1);
        QVERIFY(burn[0].points.constLast().value > 14.4);

        const UptimeCheck failingCheck{"projects/demo-shop-prod/uptimeCheckConfigs/checkout-health-9a41", "", "", {}};
        const auto passedChart = HealthCharts::forUptime(DemoSource::projectID, failingCheck, "apac-singapore")[0];
        const auto passed = awaitTask(HealthCharts::fetch(m_demo, passedChart, lastHour()));
        QCOMPARE(passed.size(), 1);
        QCOMPARE(passed[0].points.constFirst().value, 100.0);
        QCOMPARE(passed[0].points.constLast().value, 0.0);
    }

    // Lists of other collections are not the health generator's.
    void otherListsUntouched()
    {
        QVERIFY(!DemoHealth::answer(*m_demo, DemoSource::projectID, ListRequest{"alertPolicies", {}, 5}, m_now));
        QVERIFY(!DemoHealth::answer(*m_demo, DemoSource::projectID,
            ListRequest{"timeSeries", {{"filter", "metric.type = \"run.googleapis.com/request_count\""}}, 5}, m_now));
    }
};

QTEST_GUILESS_MAIN(TestDemoHealth)
#include "tst_demohealth.moc"
