#include "health/BurnRate.h"
#include "health/SloNumbers.h"

#include <QTest>

using namespace nbr;

Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(SloState)

namespace {
constexpr double day = 86400;
} // namespace

// The multi-window rule: a budget burns fast when the last hour spent more than 2 % of it and the
// last six hours more than 5 %, thresholds scaled to the objective's period and never below 1.
class TestBurnRate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void thresholds_data()
    {
        QTest::addColumn<double>("period");
        QTest::addColumn<double>("oneHour");
        QTest::addColumn<double>("sixHours");
        QTest::newRow("30 days: the well-known 14.4 and 6") << 30 * day << 14.4 << 6.0;
        QTest::newRow("28 days") << 28 * day << 13.44 << 5.6;
        QTest::newRow("7 days") << 7 * day << 3.36 << 1.4;
        QTest::newRow("2 days: the six-hour threshold would be 0.4") << 2 * day << 1.0 << 1.0;
        QTest::newRow("1 day: both would be below 1") << day << 1.0 << 1.0;
        QTest::newRow("no period") << 0.0 << 1.0 << 1.0;
    }

    void thresholds()
    {
        QFETCH(double, period);
        QFETCH(double, oneHour);
        QFETCH(double, sixHours);
        const auto limit = BurnRate::thresholds(period);
        QVERIFY2(qFuzzyCompare(limit.oneHour, oneHour), qPrintable(QString::number(limit.oneHour)));
        QVERIFY2(qFuzzyCompare(limit.sixHours, sixHours), qPrintable(QString::number(limit.sixHours)));
    }

    void burningFast_data()
    {
        QTest::addColumn<double>("period");
        QTest::addColumn<std::optional<double>>("burn1h");
        QTest::addColumn<std::optional<double>>("burn6h");
        QTest::addColumn<bool>("fast");
        const std::optional<double> none;
        QTest::newRow("30 days, both above") << 30 * day << std::optional(14.5) << std::optional(6.1) << true;
        QTest::newRow("30 days, exactly at the thresholds")
            << 30 * day << std::optional(14.4) << std::optional(6.0) << false;
        QTest::newRow("30 days, a spike: the hour only")
            << 30 * day << std::optional(40.0) << std::optional(2.0) << false;
        QTest::newRow("30 days, recovered: six hours only")
            << 30 * day << std::optional(1.0) << std::optional(8.0) << false;
        QTest::newRow("7 days, what is calm for 30 days burns fast")
            << 7 * day << std::optional(4.0) << std::optional(2.0) << true;
        QTest::newRow("1 day, just above 1") << day << std::optional(1.2) << std::optional(1.1) << true;
        QTest::newRow("1 day, under 1 spends less than the budget")
            << day << std::optional(0.9) << std::optional(0.9) << false;
        QTest::newRow("one burn rate unknown") << 30 * day << std::optional(50.0) << none << false;
        QTest::newRow("none known") << 30 * day << none << none << false;
    }

    void burningFast()
    {
        QFETCH(double, period);
        QFETCH(std::optional<double>, burn1h);
        QFETCH(std::optional<double>, burn6h);
        SloNumbers numbers;
        numbers.burnRate1h = burn1h;
        numbers.burnRate6h = burn6h;
        QTEST(BurnRate::isBurningFast(numbers, period), "fast");
    }

    // A spent budget outranks burning fast; nothing known is "no data".
    void states_data()
    {
        QTest::addColumn<std::optional<double>>("budget");
        QTest::addColumn<std::optional<double>>("burn1h");
        QTest::addColumn<std::optional<double>>("burn6h");
        QTest::addColumn<SloState>("state");
        QTest::addColumn<QString>("title");
        const std::optional<double> none;
        QTest::newRow("calm") << std::optional(0.8) << std::optional(0.5) << std::optional(0.5) << SloState::ok << "OK";
        QTest::newRow("burning") << std::optional(0.4) << std::optional(20.0) << std::optional(9.0)
                                 << SloState::burningFast << "Burning fast";
        QTest::newRow("spent and burning") << std::optional(-0.1) << std::optional(20.0) << std::optional(9.0)
                                           << SloState::exhausted << "Budget exhausted";
        QTest::newRow("spent to the last drop")
            << std::optional(0.0) << none << none << SloState::exhausted << "Budget exhausted";
        QTest::newRow("burn rates only") << none << std::optional(0.2) << std::optional(0.3) << SloState::ok << "OK";
        QTest::newRow("one burn rate only") << none << std::optional(0.2) << none << SloState::noData << "No data";
        QTest::newRow("nothing") << none << none << none << SloState::noData << "No data";
    }

    void states()
    {
        QFETCH(std::optional<double>, budget);
        QFETCH(std::optional<double>, burn1h);
        QFETCH(std::optional<double>, burn6h);
        QFETCH(SloState, state);
        ServiceLevelObjective objective;
        objective.goal = 0.999;
        objective.rollingSeconds = 30 * 86400;
        const SloNumbers numbers{std::nullopt, budget, burn1h, burn6h};
        QCOMPARE(sloState(objective, numbers), state);
        QTEST(title(state), "title");
    }

    // The tooltip states the rule with the period's own thresholds.
    void ruleText_data()
    {
        QTest::addColumn<double>("period");
        QTest::addColumn<QStringList>("says");
        QTest::newRow("30 days") << 30 * day
                                 << QStringList{"above 14.4 over the last hour", "above 6 over the last 6 hours",
                                        "2 % of the error budget", "(30 days here)"};
        QTest::newRow("7 days") << 7 * day << QStringList{"above 3.36 over", "above 1.4 over", "(7 days here)"};
        QTest::newRow("12 hours") << 43200.0
                                  << QStringList{"above 1 over the last hour", "(12 hours here)", "never below 1"};
    }

    void ruleText()
    {
        QFETCH(double, period);
        QFETCH(QStringList, says);
        const auto text = BurnRate::ruleText(period);
        for (const auto &part : says)
            QVERIFY2(text.contains(part), qPrintable(text));
    }
};

QTEST_GUILESS_MAIN(TestBurnRate)
#include "tst_burnrate.moc"
