#include "health/HealthDecoding.h"
#include "health/ProjectHealth.h"
#include "health/UptimeMatrix.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace nbr;

Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(std::optional<CalendarPeriod>)
Q_DECLARE_METATYPE(UptimeState)

namespace {

QList<QJsonObject> pages(const QByteArray &json)
{
    QList<QJsonObject> result;
    for (const auto &page : QJsonDocument::fromJson(json).array())
        result.append(page.toObject());
    return result;
}

// One point of a series: {"interval": {"endTime"}, "value": {"doubleValue"}}.
QJsonObject point(const char *endTime, double value)
{
    return {{"interval", QJsonObject{{"endTime", endTime}}}, {"value", QJsonObject{{"doubleValue", value}}}};
}

QJsonObject grouped(const QString &check, const QString &location, const QJsonArray &points)
{
    return {{"metric", QJsonObject{{"labels", QJsonObject{{"check_id", check}, {"checker_location", location}}}}},
        {"points", points}};
}

UptimeCheck check(const QString &id, const QString &name, QStringList regions = {})
{
    return {"projects/p/uptimeCheckConfigs/" + id, name, {}, std::move(regions)};
}

const QDateTime noon(QDate(2026, 3, 4), QTime(12, 0), Qt::UTC); // a Wednesday

} // namespace

class TestHealthDecoding : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void services_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("displayNames");
        QTest::newRow("both members") << QByteArray(
            R"([{"services":[{"name":"projects/1/services/checkout","displayName":"Checkout"}]}])")
                                      << QStringList{"projects/1/services/checkout"} << QStringList{"Checkout"};
        QTest::newRow("no display name: the id")
            << QByteArray(R"([{"services":[{"name":"projects/1/services/ist:shop-web"}]}])")
            << QStringList{"projects/1/services/ist:shop-web"} << QStringList{"ist:shop-web"};
        QTest::newRow("no name: left out; pages in order")
            << QByteArray(R"([{"services":[{"displayName":"Ghost"},{"name":"projects/1/services/a"}]},)"
                          R"({"services":[{"name":"projects/1/services/b","displayName":7}]}])")
            << QStringList{"projects/1/services/a", "projects/1/services/b"} << QStringList{"a", "b"};
        QTest::newRow("an empty project answers {}") << QByteArray("[{}]") << QStringList{} << QStringList{};
        QTest::newRow("services of another type")
            << QByteArray(R"([{"services":{"name":"x"}}])") << QStringList{} << QStringList{};
    }

    void services()
    {
        QFETCH(QByteArray, json);
        QFETCH(QStringList, names);
        QFETCH(QStringList, displayNames);
        QStringList gotNames;
        QStringList gotDisplayNames;
        for (const auto &service : HealthDecoding::services(pages(json))) {
            gotNames.append(service.name);
            gotDisplayNames.append(service.displayName);
        }
        QCOMPARE(gotNames, names);
        QCOMPARE(gotDisplayNames, displayNames);
    }

    void objectives_data()
    {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QString>("displayName");
        QTest::addColumn<double>("goal");
        QTest::addColumn<std::optional<qint64>>("rolling");
        QTest::addColumn<std::optional<CalendarPeriod>>("calendar");
        const std::optional<qint64> noRolling;
        const std::optional<CalendarPeriod> noCalendar;
        QTest::newRow("rolling 30 days") << QByteArray(
            R"({"name":"projects/p/services/s/serviceLevelObjectives/a","displayName":"Avail",)"
            R"("goal":0.999,"rollingPeriod":"2592000s"})")
                                         << true << "Avail" << 0.999 << std::optional<qint64>(2592000) << noCalendar;
        QTest::newRow("calendar month, no display name")
            << QByteArray(R"({"name":"projects/p/services/s/serviceLevelObjectives/lat","goal":0.95,)"
                          R"("calendarPeriod":"MONTH"})")
            << true << "lat" << 0.95 << noRolling << std::optional(CalendarPeriod::month);
        QTest::newRow("fractional rolling seconds round")
            << QByteArray(R"({"name":"projects/p/services/s/serviceLevelObjectives/a","goal":0.9,)"
                          R"("rollingPeriod":"86399.6s"})")
            << true << "a" << 0.9 << std::optional<qint64>(86400) << noCalendar;
        QTest::newRow("no goal") << QByteArray(R"({"name":"projects/p/services/s/serviceLevelObjectives/a",)"
                                               R"("rollingPeriod":"86400s"})")
                                 << false << "" << 0.0 << noRolling << noCalendar;
        QTest::newRow("goal of 1 has no budget")
            << QByteArray(R"({"name":"projects/p/services/s/serviceLevelObjectives/a","goal":1,)"
                          R"("rollingPeriod":"86400s"})")
            << false << "" << 0.0 << noRolling << noCalendar;
        QTest::newRow("goal as text") << QByteArray(R"({"name":"projects/p/services/s/serviceLevelObjectives/a",)"
                                                    R"("goal":"0.99","rollingPeriod":"86400s"})")
                                      << false << "" << 0.0 << noRolling << noCalendar;
        QTest::newRow("no period") << QByteArray(R"({"name":"projects/p/services/s/serviceLevelObjectives/a",)"
                                                 R"("goal":0.99})")
                                   << false << "" << 0.0 << noRolling << noCalendar;
        QTest::newRow("unknown calendar period")
            << QByteArray(R"({"name":"projects/p/services/s/serviceLevelObjectives/a","goal":0.99,)"
                          R"("calendarPeriod":"QUARTER"})")
            << false << "" << 0.0 << noRolling << noCalendar;
        QTest::newRow("a period in minutes is not a duration")
            << QByteArray(R"({"name":"projects/p/services/s/serviceLevelObjectives/a","goal":0.99,)"
                          R"("rollingPeriod":"60m"})")
            << false << "" << 0.0 << noRolling << noCalendar;
        QTest::newRow("no name") << QByteArray(R"({"goal":0.99,"rollingPeriod":"86400s"})") << false << "" << 0.0
                                 << noRolling << noCalendar;
    }

    void objectives()
    {
        QFETCH(QByteArray, entry);
        QFETCH(bool, kept);
        const QByteArray json = QByteArray(R"([{"serviceLevelObjectives":[)") + entry + "]}]";
        const auto decoded = HealthDecoding::objectives(pages(json));
        QCOMPARE(decoded.size(), kept ? 1 : 0);
        if (!kept)
            return;
        QTEST(decoded[0].displayName, "displayName");
        QTEST(decoded[0].goal, "goal");
        QTEST(decoded[0].rollingSeconds, "rolling");
        QTEST(decoded[0].calendarPeriod, "calendar");
        QCOMPARE(decoded[0].serviceName(), QStringLiteral("projects/p/services/s"));
    }

    void uptimeChecks_data()
    {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<QString>("displayName");
        QTest::addColumn<QString>("resource");
        QTest::addColumn<QStringList>("regions");
        QTest::newRow("https with a path") << QByteArray(
            R"({"name":"projects/p/uptimeCheckConfigs/home-1","displayName":"Home",)"
            R"("monitoredResource":{"type":"uptime_url","labels":{"host":"shop.example.com","project_id":"p"}},)"
            R"("httpCheck":{"path":"/healthz","port":443,"useSsl":true},"selectedRegions":["USA","EUROPE"]})")
                                           << "Home"
                                           << "https://shop.example.com/healthz" << QStringList{"USA", "EUROPE"};
        QTest::newRow("http on another port, path without slash, no regions, no display name")
            << QByteArray(R"({"name":"projects/p/uptimeCheckConfigs/api-2",)"
                          R"("monitoredResource":{"type":"uptime_url","labels":{"host":"api.example.com"}},)"
                          R"("httpCheck":{"path":"ping","port":8080}})")
            << "api-2"
            << "http://api.example.com:8080/ping" << QStringList{};
        QTest::newRow("tcp") << QByteArray(
            R"({"name":"projects/p/uptimeCheckConfigs/t",)"
            R"("monitoredResource":{"type":"uptime_url","labels":{"host":"db.example.com"}},)"
            R"("tcpCheck":{"port":5432}})")
                             << "t"
                             << "tcp db.example.com:5432" << QStringList{};
        QTest::newRow("another monitored resource") << QByteArray(
            R"({"name":"projects/p/uptimeCheckConfigs/vm","displayName":"VM",)"
            R"("monitoredResource":{"type":"gce_instance","labels":{"instance_id":"123","zone":"europe-west1-b","project_id":"p"}}})")
                                                    << "VM"
                                                    << "gce_instance 123, europe-west1-b" << QStringList{};
        QTest::newRow("a group") << QByteArray(
            R"({"name":"projects/p/uptimeCheckConfigs/g","resourceGroup":{"groupId":"web","resourceType":"INSTANCE"}})")
                                 << "g"
                                 << "group web" << QStringList{};
        QTest::newRow("nothing about the resource")
            << QByteArray(R"({"name":"projects/p/uptimeCheckConfigs/x","selectedRegions":["", 4, "ASIA_PACIFIC"]})")
            << "x"
            << "" << QStringList{"ASIA_PACIFIC"};
    }

    void uptimeChecks()
    {
        QFETCH(QByteArray, entry);
        const QByteArray json = QByteArray(R"([{"uptimeCheckConfigs":[{"displayName":"no name"},)") + entry + "]}]";
        const auto decoded = HealthDecoding::uptimeChecks(pages(json));
        QCOMPARE(decoded.size(), 1);
        QTEST(decoded[0].displayName, "displayName");
        QTEST(decoded[0].resource, "resource");
        QTEST(decoded[0].regions, "regions");
    }

    void durations_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<qint64>>("seconds");
        QTest::newRow("whole") << "604800s" << std::optional<qint64>(604800);
        QTest::newRow("fraction") << "1.5s" << std::optional<qint64>(2);
        QTest::newRow("no unit") << "3600" << std::optional<qint64>();
        QTest::newRow("negative") << "-5s" << std::optional<qint64>();
        QTest::newRow("hours") << "1h" << std::optional<qint64>();
        QTest::newRow("empty") << "" << std::optional<qint64>();
    }

    void durations()
    {
        QFETCH(QString, text);
        QTEST(HealthDecoding::durationSeconds(text), "seconds");
    }

    // The newest point of an answer, whatever order Google sent; an empty answer has none.
    void latestValue_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<std::optional<double>>("value");
        QTest::newRow("newest first") << QByteArray(
            R"([{"timeSeries":[{"points":[{"interval":{"endTime":"2026-03-04T12:00:00Z"},"value":{"doubleValue":0.42}},)"
            R"({"interval":{"endTime":"2026-03-04T06:00:00Z"},"value":{"doubleValue":0.6}}]}]}])")
                                      << std::optional(0.42);
        QTest::newRow("across pages, oldest first") << QByteArray(
            R"([{"timeSeries":[{"points":[{"interval":{"endTime":"2026-03-04T06:00:00Z"},"value":{"doubleValue":0.6}}]}]},)"
            R"({"timeSeries":[{"points":[{"interval":{"endTime":"2026-03-04T12:00:00Z"},"value":{"int64Value":"3"}}]}]}])")
                                                    << std::optional(3.0);
        QTest::newRow("no series: {}") << QByteArray("[{}]") << std::optional<double>();
        QTest::newRow("a point without a value")
            << QByteArray(R"([{"timeSeries":[{"points":[{"interval":{"endTime":"2026-03-04T12:00:00Z"}}]}]}])")
            << std::optional<double>();
    }

    void latestValue()
    {
        QFETCH(QByteArray, json);
        QTEST(HealthDecoding::latestValue(pages(json)), "value");
    }

    void complianceWindows_data()
    {
        QTest::addColumn<std::optional<qint64>>("rolling");
        QTest::addColumn<std::optional<CalendarPeriod>>("calendar");
        QTest::addColumn<QDateTime>("start");
        const std::optional<qint64> none;
        QTest::newRow("rolling 7 days") << std::optional<qint64>(7 * 86400) << std::optional<CalendarPeriod>()
                                        << noon.addDays(-7);
        QTest::newRow("rolling 30 minutes: at least the last hour")
            << std::optional<qint64>(1800) << std::optional<CalendarPeriod>() << noon.addSecs(-3600);
        QTest::newRow("calendar day") << none << std::optional(CalendarPeriod::day)
                                      << QDateTime(QDate(2026, 3, 4), QTime(0, 0), Qt::UTC);
        QTest::newRow("calendar week from Monday")
            << none << std::optional(CalendarPeriod::week) << QDateTime(QDate(2026, 3, 2), QTime(0, 0), Qt::UTC);
        // 2026-03-02 lies 1465 fortnights after Monday 1970-01-05.
        QTest::newRow("calendar fortnight from its first Monday")
            << none << std::optional(CalendarPeriod::fortnight) << QDateTime(QDate(2026, 3, 2), QTime(0, 0), Qt::UTC);
        QTest::newRow("calendar month") << none << std::optional(CalendarPeriod::month)
                                        << QDateTime(QDate(2026, 3, 1), QTime(0, 0), Qt::UTC);
    }

    void complianceWindows()
    {
        QFETCH(std::optional<qint64>, rolling);
        QFETCH(std::optional<CalendarPeriod>, calendar);
        ServiceLevelObjective objective;
        objective.rollingSeconds = rolling;
        objective.calendarPeriod = calendar;
        const auto window = objective.complianceWindow(noon);
        QTEST(window.start, "start");
        QCOMPARE(window.end, noon);
    }

    // Fortnights are pairs of weeks counted from Monday 1970-01-05, before it too.
    void fortnightsAreWholePairsOfWeeks()
    {
        for (const auto &day : {QDate(1970, 1, 1), QDate(1970, 1, 5), QDate(1970, 1, 18), QDate(1970, 1, 19),
                 QDate(2026, 3, 8), QDate(2026, 3, 9)}) {
            const auto start = calendarPeriodStart(CalendarPeriod::fortnight, QDateTime(day, QTime(13, 0), Qt::UTC));
            QCOMPARE(start.date().dayOfWeek(), 1);
            QVERIFY2(start.date() <= day && start.date().daysTo(day) < 14, qPrintable(day.toString()));
            QCOMPARE(QDate(1970, 1, 5).daysTo(start.date()) % 14, 0);
        }
    }

    void periodTexts_data()
    {
        QTest::addColumn<std::optional<qint64>>("rolling");
        QTest::addColumn<std::optional<CalendarPeriod>>("calendar");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("seconds");
        QTest::newRow("30 days") << std::optional<qint64>(2592000) << std::optional<CalendarPeriod>()
                                 << "rolling 30 days" << 2592000.0;
        QTest::newRow("1 day") << std::optional<qint64>(86400) << std::optional<CalendarPeriod>() << "rolling 1 day"
                               << 86400.0;
        QTest::newRow("12 hours") << std::optional<qint64>(43200) << std::optional<CalendarPeriod>()
                                  << "rolling 12 hours" << 43200.0;
        QTest::newRow("a calendar month counts 30 days")
            << std::optional<qint64>() << std::optional(CalendarPeriod::month) << "calendar month" << 2592000.0;
        QTest::newRow("a fortnight") << std::optional<qint64>() << std::optional(CalendarPeriod::fortnight)
                                     << "calendar fortnight" << 1209600.0;
    }

    void periodTexts()
    {
        QFETCH(std::optional<qint64>, rolling);
        QFETCH(std::optional<CalendarPeriod>, calendar);
        ServiceLevelObjective objective;
        objective.rollingSeconds = rolling;
        objective.calendarPeriod = calendar;
        QTEST(objective.periodText(), "text");
        QTEST(objective.periodSeconds(), "seconds");
    }

    void regions_data()
    {
        QTest::addColumn<QStringList>("regions");
        QTest::addColumn<QString>("location");
        QTest::addColumn<bool>("checked");
        QTest::newRow("no regions: all") << QStringList{} << "apac-singapore" << true;
        QTest::newRow("USA covers Iowa") << QStringList{"USA"} << "usa-iowa" << true;
        QTest::newRow("USA does not cover Belgium") << QStringList{"USA"} << "eur-belgium" << false;
        QTest::newRow("USA_IOWA is Iowa only") << QStringList{"USA_IOWA"} << "usa-oregon" << false;
        QTest::newRow("EUROPE") << QStringList{"USA_IOWA", "EUROPE"} << "eur-belgium" << true;
        QTest::newRow("SOUTH_AMERICA") << QStringList{"SOUTH_AMERICA"} << "sa-brazil-sao_paulo" << true;
        QTest::newRow("an unknown region may cover anything") << QStringList{"MARS"} << "eur-belgium" << true;
        QTest::newRow("unspecified is every region") << QStringList{"REGION_UNSPECIFIED"} << "usa-iowa" << true;
    }

    void regions()
    {
        QFETCH(QStringList, regions);
        QFETCH(QString, location);
        QTEST(check("c", "C", regions).checksFrom(location), "checked");
    }

    // A grouped answer with a region missing: the check that runs there but sent nothing shows
    // "no data" (never 0 %); where it does not run, "not checked".
    void matrixFromGroupedAnswer_data()
    {
        QTest::addColumn<QString>("checkID");
        QTest::addColumn<QString>("location");
        QTest::addColumn<UptimeState>("state");
        QTest::addColumn<std::optional<double>>("overRange");
        QTest::addColumn<std::optional<double>>("latency");
        const std::optional<double> none;
        QTest::newRow("passing") << "home"
                                 << "usa-iowa" << UptimeState::passing << std::optional(1.0) << std::optional(80.0);
        QTest::newRow("failing now, mostly passing before")
            << "api"
            << "apac-singapore" << UptimeState::failing << std::optional(2.0 / 3) << std::optional(900.0);
        QTest::newRow("partly failing") << "home"
                                        << "apac-singapore" << UptimeState::partlyFailing << std::optional(0.75)
                                        << none;
        QTest::newRow("missing region: no data, not 0") << "api"
                                                        << "eur-belgium" << UptimeState::noData << none << none;
        QTest::newRow("not run from there") << "home"
                                            << "eur-belgium" << UptimeState::notChecked << none << none;
        QTest::newRow("a check nobody answered for") << "quiet"
                                                     << "usa-iowa" << UptimeState::noData << none << none;
        QTest::newRow("a European check in Iowa") << "eu"
                                                  << "usa-iowa" << UptimeState::notChecked << none << none;
    }

    void matrixFromGroupedAnswer()
    {
        QFETCH(QString, checkID);
        QFETCH(QString, location);
        const QJsonObject passed{{"timeSeries",
            QJsonArray{
                grouped("home", "usa-iowa", {point("2026-03-04T12:00:00Z", 1), point("2026-03-04T11:59:00Z", 1)}),
                grouped("api", "usa-iowa", {point("2026-03-04T12:00:00Z", 1)}),
                grouped("eu", "eur-belgium", {point("2026-03-04T12:00:00Z", 1)}),
                grouped("api", "apac-singapore",
                    {point("2026-03-04T12:00:00Z", 0), point("2026-03-04T11:59:00Z", 1),
                        point("2026-03-04T11:58:00Z", 1)}),
                // Google's averages are never exact: 1 - 1e-12 still passes.
                grouped("home", "apac-singapore",
                    {point("2026-03-04T11:58:00Z", 1 - 1e-12), point("2026-03-04T12:00:00Z", 0.5)}),
                // A series without its labels is not guessed at.
                QJsonObject{{"points", QJsonArray{point("2026-03-04T12:00:00Z", 0)}}},
            }}};
        const QJsonObject latency{{"timeSeries",
            QJsonArray{grouped("home", "usa-iowa", {point("2026-03-04T12:00:00Z", 80)}),
                grouped("api", "apac-singapore",
                    {point("2026-03-04T12:00:00Z", 900), point("2026-03-04T11:59:00Z", 300)})}}};
        const QList<UptimeCheck> checks{check("home", "Home page", {"USA", "ASIA_PACIFIC"}), check("api", "API"),
            check("quiet", "Quiet"), check("eu", "Europe only", {"EUROPE"})};
        const auto matrix = UptimeMatrix::from(checks, {passed}, {latency});
        QCOMPARE(matrix.locations, (QStringList{"apac-singapore", "eur-belgium", "usa-iowa"}));
        const auto cell = matrix.cell(checkID, location);
        QTEST(cell.state, "state");
        QFETCH(std::optional<double>, overRange);
        QCOMPARE(cell.passedOverRange.has_value(), overRange.has_value());
        if (overRange)
            QVERIFY(qFuzzyCompare(*cell.passedOverRange, *overRange));
        QTEST(cell.latencyMs, "latency");
        QVERIFY(matrix.hasFailing());
    }

    // Rows in display-name order; a check only the data names is added under its id.
    void matrixRows()
    {
        const QJsonObject passed{{"timeSeries",
            QJsonArray{grouped("deleted-7", "usa-iowa", {point("2026-03-04T12:00:00Z", 1)}),
                grouped("b", "usa-iowa", {point("2026-03-04T12:00:00Z", 1)})}}};
        const auto matrix = UptimeMatrix::from({check("b", "Beta"), check("a", "Alpha")}, {passed}, {});
        QStringList rows;
        for (const auto &row : matrix.checks)
            rows.append(row.displayName + '/' + row.id());
        QCOMPARE(rows, (QStringList{"Alpha/a", "Beta/b", "deleted-7/deleted-7"}));
        QVERIFY(!matrix.hasFailing());
        QCOMPARE(matrix.cell("b", "usa-iowa").state, UptimeState::passing);
        QCOMPARE(matrix.cell("a", "usa-iowa").state, UptimeState::noData);
    }

    // Least budget first, then no budget at all; the sidebar mark follows burning or spent budgets.
    void sortedByBudgetAndMarks()
    {
        const auto row = [](const char *service, const char *name, std::optional<double> budget,
                             std::optional<double> burn1h = {}, std::optional<double> burn6h = {}) {
            ServiceLevelObjective objective{
                QString("projects/p/services/s/serviceLevelObjectives/") + name, name, 0.999, 2592000, std::nullopt};
            return ObjectiveHealth{Service{"projects/p/services/s", service}, objective,
                SloNumbers{std::nullopt, budget, burn1h, burn6h}, std::nullopt};
        };
        QList<ObjectiveHealth> rows{row("B", "none", {}), row("A", "full", 0.9), row("A", "low", 0.1),
            row("A", "also-none", {}), row("C", "equal", 0.9)};
        QStringList order;
        for (const auto &one : sortedByBudget(rows))
            order.append(one.objective.displayName);
        QCOMPARE(order, (QStringList{"low", "full", "equal", "also-none", "none"}));

        ProjectHealth health;
        health.objectives = rows;
        QVERIFY(!health.needsAttention());
        health.objectives.append(row("A", "burning", 0.5, 15, 7));
        QVERIFY(health.hasBurningFast());
        health.objectives.removeLast();
        health.objectives.append(row("A", "spent", -0.2));
        QVERIFY(health.needsAttention());
    }
};

QTEST_GUILESS_MAIN(TestHealthDecoding)
#include "tst_healthdecoding.moc"
