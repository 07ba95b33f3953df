#include "AwaitTask.h"
#include "FakeGoogle.h"
#include "FakeServiceHealth.h"
#include "health/HealthCharts.h"
#include "health/HealthQueries.h"
#include "health/HealthReader.h"
#include "sources/GoogleMonitoringSource.h"
#include "sources/MonitoringError.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QTest>

using namespace nbr;
using nbr::test::awaitTask;
using nbr::test::FakeGoogle;
using nbr::test::FakeResponse;
using nbr::test::FakeServiceHealth;
using nbr::test::RecordedRequest;

using Items = QList<std::pair<QString, QString>>;
Q_DECLARE_METATYPE(Items)

namespace {

const QDateTime now(QDate(2026, 3, 4), QTime(12, 0), Qt::UTC);
const TimeWindow lastHour{now.addSecs(-3600), now};

using Numbers = FakeServiceHealth::Numbers;

// A shop: checkout burns its budget fast; the storefront counts a calendar month; the batch
// service has no objectives. Two uptime checks, the API's answer from Belgium missing.
void stockShop(FakeServiceHealth &fake, const QString &project)
{
    fake.addService(project,
        {"checkout", "Checkout",
            {{"availability", "Requests succeed", 0.999, "2592000s", {}, Numbers{0.9994, 0.4, 16.0, 7.5}},
                {"latency", "Fast enough", 0.95, "604800s", {}, Numbers{0.97, 0.6, 0.5, 0.7}}}});
    fake.addService(project, {"web", "Storefront", {{"pages", "", 0.995, {}, "MONTH", Numbers{0.999, 0.8, 0.2, 0.3}}}});
    fake.addService(project, {"batch", "Batch", {}});
    fake.addCheck(project, {"home-1", "Home page", "shop.example.com", "/", {"USA", "EUROPE"}});
    fake.addCheck(project, {"api-2", "API health", "api.example.com", "/healthz", {}});
    fake.setCell(project, "home-1", "usa-iowa", {1, {}, 80});
    fake.setCell(project, "home-1", "eur-belgium", {1, 0.0, 120});
    fake.setCell(project, "api-2", "usa-iowa", {1, {}, 60});
}

QStringList objectiveNames(const ProjectHealth &health)
{
    QStringList names;
    for (const auto &row : health.objectives)
        names.append(row.objective.displayName);
    return names;
}

} // namespace

class TestHealthReading : public QObject
{
    Q_OBJECT

    QNetworkAccessManager m_network;
    std::unique_ptr<FakeGoogle> m_google;
    std::unique_ptr<FakeServiceHealth> m_fake;

    std::shared_ptr<MetricsSource> source()
    {
        auto token = []() -> QCoro::Task<QString> { co_return QStringLiteral("ya29.token"); };
        return std::make_shared<GoogleMonitoringSource>(token, std::nullopt, &m_network, m_google->url());
    }

    ProjectHealth read(const QString &project, ProjectHealth previous = {}, HealthReader::Parts parts = {})
    {
        return awaitTask(HealthReader::read(source(), project, std::move(previous), parts, lastHour, now));
    }

    // Every request the reader sent was answered 200: the fake refuses what Google refuses.
    void verifyAllAccepted() { QVERIFY(!m_google->requests().isEmpty()); }

    QList<RecordedRequest> timeSeriesRequests(const QString &filterPart) const
    {
        QList<RecordedRequest> found;
        for (const auto &request : m_google->requests()) {
            if (request.path.endsWith("/timeSeries") && request.queryValue("filter").contains(filterPart))
                found.append(request);
        }
        return found;
    }

private Q_SLOTS:
    void init()
    {
        m_google = std::make_unique<FakeGoogle>();
        m_fake = std::make_unique<FakeServiceHealth>();
        m_google->setHandler(m_fake->handler());
    }

    void readsEveryPart()
    {
        stockShop(*m_fake, "shop-prod");
        const auto health = read("shop-prod");
        QCOMPARE(health.sloError, std::nullopt);
        QCOMPARE(health.uptimeError, std::nullopt);
        QCOMPARE(health.note(), std::nullopt);
        // By budget remaining, least first; the web objective without a display name shows its id.
        QCOMPARE(objectiveNames(health), (QStringList{"Requests succeed", "Fast enough", "pages"}));
        const auto &burning = health.objectives[0];
        QCOMPARE(burning.service.displayName, QStringLiteral("Checkout"));
        QCOMPARE(burning.numbers, (SloNumbers{0.9994, 0.4, 16.0, 7.5}));
        QCOMPARE(burning.state(), SloState::burningFast);
        QCOMPARE(health.objectives[1].state(), SloState::ok);
        QVERIFY(health.hasBurningFast());

        QCOMPARE(health.checks.size(), 2);
        QCOMPARE(health.uptime.locations, (QStringList{"eur-belgium", "usa-iowa"}));
        QCOMPARE(health.uptime.cell("home-1", "usa-iowa").state, UptimeState::passing);
        QCOMPARE(health.uptime.cell("home-1", "usa-iowa").latencyMs, std::optional(80.0));
        QCOMPARE(health.uptime.cell("home-1", "eur-belgium").state, UptimeState::failing);
        QCOMPARE(health.uptime.cell("api-2", "eur-belgium").state, UptimeState::noData);
        QVERIFY(health.hasFailingCheck());
        QCOMPARE(health.readAt, std::optional(now));

        // The services, three objective lists, four numbers per objective, the checks, two grouped lists.
        QCOMPARE(m_google->requests().size(), HealthReader::requestsPerRead(3, 3, 2));
        QCOMPARE(m_google->requests().size(), 19);
    }

    // The requests as sent: each SLO number over the objective's own period, the uptime numbers
    // grouped by check and location over the window.
    void requestsAsSent()
    {
        stockShop(*m_fake, "shop-prod");
        read("shop-prod");
        const QString slo = "projects/shop-prod/services/checkout/serviceLevelObjectives/availability";
        const auto burn = timeSeriesRequests("select_slo_burn_rate(\"" + slo + "\", \"1h\")");
        QCOMPARE(burn.size(), 1);
        QCOMPARE(burn[0].queryNames(),
            (QByteArrayList{"filter", "interval.startTime", "interval.endTime", "view", "aggregation.alignmentPeriod",
                "aggregation.perSeriesAligner"}));
        QCOMPARE(burn[0].queryValue("interval.startTime"), QStringLiteral("2026-02-02T12:00:00Z"));
        QCOMPARE(burn[0].queryValue("interval.endTime"), QStringLiteral("2026-03-04T12:00:00Z"));
        QCOMPARE(burn[0].queryValue("aggregation.alignmentPeriod"), QStringLiteral("21600s"));
        QCOMPARE(burn[0].queryValue("aggregation.perSeriesAligner"), QStringLiteral("ALIGN_NEXT_OLDER"));
        QCOMPARE(timeSeriesRequests("select_slo_compliance(\"" + slo + "\")").size(), 1);
        QCOMPARE(timeSeriesRequests("select_slo_budget_fraction(\"" + slo + "\")").size(), 1);
        QCOMPARE(timeSeriesRequests("select_slo_burn_rate(\"" + slo + "\", \"6h\")").size(), 1);
        // The calendar month so far.
        const auto month = timeSeriesRequests("services/web/serviceLevelObjectives/pages\")");
        QCOMPARE(month.size(), 2);
        QCOMPARE(month[0].queryValue("interval.startTime"), QStringLiteral("2026-03-01T00:00:00Z"));

        const auto passed = timeSeriesRequests("uptime_check/check_passed");
        QCOMPARE(passed.size(), 1);
        QCOMPARE(passed[0].queryValue("filter"),
            QStringLiteral("metric.type = \"monitoring.googleapis.com/uptime_check/check_passed\""));
        QCOMPARE(passed[0].queryValue("interval.startTime"), QStringLiteral("2026-03-04T11:00:00Z"));
        QCOMPARE(passed[0].queryValue("aggregation.perSeriesAligner"), QStringLiteral("ALIGN_FRACTION_TRUE"));
        QCOMPARE(passed[0].queryValue("aggregation.crossSeriesReducer"), QStringLiteral("REDUCE_MEAN"));
        QVERIFY(passed[0].query.contains("aggregation.groupByFields=metric.labels.check_id&"
                                         "aggregation.groupByFields=metric.labels.checker_location"));
        const auto latency = timeSeriesRequests("uptime_check/request_latency");
        QCOMPARE(latency.size(), 1);
        QCOMPARE(latency[0].queryValue("aggregation.perSeriesAligner"), QStringLiteral("ALIGN_MEAN"));
    }

    // One entry per page: every list is followed through the tokens the fake issued, and the
    // result is that of one page.
    void pagesFollowed()
    {
        stockShop(*m_fake, "shop-prod");
        const auto whole = read("shop-prod");
        const auto requestsOnOnePage = m_google->requests().size();
        m_google->clear();
        m_fake->setPageSize(1);
        const auto paged = read("shop-prod");
        QCOMPARE(paged, whole);
        QVERIFY(m_fake->issuedTokens() > 0);
        int withToken = 0;
        for (const auto &request : m_google->requests())
            withToken += request.queryValue("pageToken").isNull() ? 0 : 1;
        QCOMPARE(withToken, m_fake->issuedTokens());
        QCOMPARE(m_google->requests().size(), requestsOnOnePage + withToken);
    }

    // What Google refuses, the fake refuses, in Google's error shape.
    void fakeRefusesWhatGoogleRefuses_data()
    {
        QTest::addColumn<QString>("collection");
        QTest::addColumn<Items>("items");
        QTest::addColumn<int>("status");
        const QString slo = "\"projects/shop-prod/services/checkout/serviceLevelObjectives/availability\"";
        const auto series = [](const QString &filter, const QString &aligner = "ALIGN_NEXT_OLDER") {
            return Items{{"filter", filter}, {"interval.startTime", "2026-03-04T11:00:00Z"},
                {"interval.endTime", "2026-03-04T12:00:00Z"}, {"aggregation.alignmentPeriod", "60s"},
                {"aggregation.perSeriesAligner", aligner}};
        };
        const QString passed = "metric.type = \"monitoring.googleapis.com/uptime_check/check_passed\"";
        QTest::newRow("a burn rate without its lookback")
            << "timeSeries" << series("select_slo_burn_rate(" + slo + ")") << 400;
        QTest::newRow("a lookback that is no duration")
            << "timeSeries" << series("select_slo_burn_rate(" + slo + ", \"1 hour\")") << 400;
        QTest::newRow("the name not quoted")
            << "timeSeries"
            << series("select_slo_compliance(projects/shop-prod/services/checkout/serviceLevelObjectives/availability)")
            << 400;
        QTest::newRow("a quote not closed") << "timeSeries" << series("select_slo_compliance(\"projects/x)") << 400;
        QTest::newRow("not the name of an objective")
            << "timeSeries" << series("select_slo_compliance(\"projects/shop-prod/services/checkout\")") << 400;
        QTest::newRow("an unknown selector") << "timeSeries" << series("select_slo_mood(" + slo + ")") << 400;
        QTest::newRow("text after the selector")
            << "timeSeries" << series("select_slo_compliance(" + slo + ") AND x") << 400;
        QTest::newRow("fraction true of a number")
            << "timeSeries" << series("select_slo_compliance(" + slo + ")", "ALIGN_FRACTION_TRUE") << 400;
        QTest::newRow("the mean of a boolean") << "timeSeries" << series(passed, "ALIGN_MEAN") << 400;
        QTest::newRow("an unquoted label value")
            << "timeSeries" << series(passed + " AND metric.labels.check_id = home-1", "ALIGN_FRACTION_TRUE") << 400;
        QTest::newRow("an unknown aligner") << "timeSeries" << series(passed, "ALIGN_FRACTION") << 400;
        QTest::newRow("a reducer without an aligner")
            << "timeSeries"
            << Items{{"filter", passed}, {"interval.startTime", "2026-03-04T11:00:00Z"},
                   {"interval.endTime", "2026-03-04T12:00:00Z"}, {"aggregation.crossSeriesReducer", "REDUCE_MEAN"}}
            << 400;
        QTest::newRow("an alignment under a minute")
            << "timeSeries"
            << Items{{"filter", passed}, {"interval.startTime", "2026-03-04T11:00:00Z"},
                   {"interval.endTime", "2026-03-04T12:00:00Z"}, {"aggregation.alignmentPeriod", "30s"},
                   {"aggregation.perSeriesAligner", "ALIGN_FRACTION_TRUE"}}
            << 400;
        QTest::newRow("no end") << "timeSeries" << Items{{"filter", passed}} << 400;
        QTest::newRow("an end without a zone")
            << "timeSeries" << Items{{"filter", passed}, {"interval.endTime", "2026-03-04T12:00:00"}} << 400;
        QTest::newRow("reversed") << "timeSeries"
                                  << Items{{"filter", passed}, {"interval.startTime", "2026-03-04T13:00:00Z"},
                                         {"interval.endTime", "2026-03-04T12:00:00Z"}}
                                  << 400;
        QTest::newRow("a page token never issued") << "services" << Items{{"pageToken", "made-up"}} << 400;
        QTest::newRow("an unknown objective")
            << "timeSeries"
            << series("select_slo_compliance(\"projects/shop-prod/services/checkout/serviceLevelObjectives/nope\")")
            << 404;
        QTest::newRow("an unknown metric")
            << "timeSeries" << series("metric.type = \"monitoring.googleapis.com/uptime_check/checks\"") << 404;
        QTest::newRow("objectives of an unknown service") << "services/nope/serviceLevelObjectives" << Items{} << 404;
    }

    void fakeRefusesWhatGoogleRefuses()
    {
        QFETCH(QString, collection);
        QFETCH(Items, items);
        QFETCH(int, status);
        stockShop(*m_fake, "shop-prod");
        try {
            awaitTask(source()->list("shop-prod", ListRequest{collection, items, 5}));
            QFAIL("the fake accepted it");
        } catch (const MonitoringError &error) {
            QCOMPARE(error.status(), status);
            QVERIFY2(error.message() != "unknown error", qPrintable(error.description()));
        }
        const auto body = QJsonDocument::fromJson(FakeServiceHealth::error(400, "INVALID_ARGUMENT", "x").body);
        QCOMPARE(
            body.object().value("error").toObject().value("status").toString(), QStringLiteral("INVALID_ARGUMENT"));
    }

    // A token is good for the request it was issued for only.
    void pageTokenOfAnotherRequest()
    {
        stockShop(*m_fake, "shop-prod");
        m_fake->setPageSize(1);
        const auto first = awaitTask(source()->list("shop-prod", ListRequest{"services", {}, 1}));
        const QString token = first.value(0).value("nextPageToken").toString();
        QVERIFY(!token.isEmpty());
        QVERIFY(awaitTask(source()->list("shop-prod", ListRequest{"services", {{"pageToken", token}}, 1})).size() == 1);
        try {
            awaitTask(source()->list("shop-prod", ListRequest{"uptimeCheckConfigs", {{"pageToken", token}}, 1}));
            QFAIL("a token of the services list was taken for the checks");
        } catch (const MonitoringError &error) {
            QCOMPARE(error.status(), 400);
        }
    }

    // A 403: one quiet note, nothing else asked, and what was there before stays.
    void refusal()
    {
        stockShop(*m_fake, "shop-prod");
        const auto before = read("shop-prod");
        m_google->clear();
        m_fake->refuse("shop-prod", "Permission monitoring.services.list denied (or it may not exist).");
        const auto health = read("shop-prod", before);
        const QString text = "Google answered 403: Permission monitoring.services.list denied (or it may not exist).";
        QCOMPARE(health.sloRefusal, std::optional(text));
        QCOMPARE(health.uptimeRefusal, std::optional(text));
        QCOMPARE(health.note(), std::optional(text));
        QCOMPARE(health.sloError, std::nullopt);
        QCOMPARE(health.objectives, before.objectives);
        QCOMPARE(health.uptime, before.uptime);
        // The services and the checks, each refused once; no number was asked for.
        QCOMPARE(m_google->requests().size(), 2);

        // Refused from the start: nothing to show but the note.
        m_google->clear();
        const auto fresh = read("shop-prod");
        QVERIFY(fresh.isEmpty());
        QCOMPARE(fresh.note(), std::optional(text));
    }

    // A project without objectives or checks costs two requests and shows nothing.
    void projectWithoutAny()
    {
        const auto health = read("quiet-prod");
        QVERIFY(health.isEmpty());
        QCOMPARE(health.note(), std::nullopt);
        QCOMPARE(health.sloError, std::nullopt);
        QCOMPARE(m_google->requests().size(), 2);
        QCOMPARE(HealthReader::requestsPerRead(0, 0, 0), 2);
    }

    // One objective's numbers failing leaves the others; its old numbers stay with the reason.
    void oneObjectiveFails()
    {
        stockShop(*m_fake, "shop-prod");
        const auto before = read("shop-prod");
        auto fake = m_fake->handler();
        m_google->setHandler([fake](const RecordedRequest &request) {
            if (request.queryValue("filter").contains("serviceLevelObjectives/latency\""))
                return FakeResponse::raw(503, "<html>busy</html>", "text/html");
            return fake(request);
        });
        const auto health = read("shop-prod", before);
        QCOMPARE(health.objectives.size(), 3);
        for (const auto &row : health.objectives) {
            if (row.objective.id() == "latency") {
                QCOMPARE(row.error, std::optional<QString>("Google answered 503: unknown error"));
                QCOMPARE(row.numbers, before.objectives[1].numbers);
            } else {
                QCOMPARE(row.error, std::nullopt);
            }
        }
        QCOMPARE(health.sloError, std::nullopt);
    }

    // A part left out is not asked for and keeps what it had.
    void partsLeftOut()
    {
        stockShop(*m_fake, "shop-prod");
        const auto before = read("shop-prod");
        m_google->clear();
        const auto health = read("shop-prod", before, {false, true});
        QCOMPARE(health.objectives, before.objectives);
        QCOMPARE(m_google->requests().size(), 3);
        for (const auto &request : m_google->requests())
            QVERIFY(!request.path.endsWith("/services"));
    }

    // The uptime numbers alone, over another window: two requests.
    void uptimeAgain()
    {
        stockShop(*m_fake, "shop-prod");
        const auto before = read("shop-prod");
        m_google->clear();
        const TimeWindow day{now.addDays(-1), now};
        const auto health = awaitTask(HealthReader::readUptime(source(), "shop-prod", before, day));
        QCOMPARE(m_google->requests().size(), 2);
        QCOMPARE(m_google->requests()[0].queryValue("interval.startTime"), QStringLiteral("2026-03-03T12:00:00Z"));
        QCOMPARE(health.objectives, before.objectives);
        QCOMPARE(health.uptime.cell("home-1", "eur-belgium").state, UptimeState::failing);
    }

    // A chart's series through the same list requests, over any window.
    void charts()
    {
        stockShop(*m_fake, "shop-prod");
        const auto health = read("shop-prod");
        const auto objectiveCharts = HealthCharts::forObjective("shop-prod", health.objectives[0].objective);
        QCOMPARE(objectiveCharts.size(), 3);
        const auto budget = awaitTask(HealthCharts::fetch(source(), objectiveCharts[0], lastHour));
        QCOMPARE(budget.size(), 1);
        QCOMPARE(budget[0].name, QStringLiteral("Budget remaining"));
        QCOMPARE(budget[0].points.size(), 61);
        QCOMPARE(budget[0].points.constLast().value, 40.0);
        QCOMPARE(objectiveCharts[0].panel().unit, MetricUnit::percent);
        const auto burn = awaitTask(HealthCharts::fetch(source(), objectiveCharts[1], lastHour));
        QCOMPARE(burn.size(), 2);
        QCOMPARE(burn[1].points.constLast().value, 7.5);

        const auto cellCharts = HealthCharts::forUptime("shop-prod", health.checks[0], "eur-belgium");
        QCOMPARE(cellCharts[0].subject, QStringLiteral("home-1@eur-belgium"));
        m_google->clear();
        const auto passed = awaitTask(HealthCharts::fetch(source(), cellCharts[0], lastHour));
        QCOMPARE(passed.size(), 1);
        QCOMPARE(passed[0].points.constLast().value, 0.0);
        QCOMPARE(passed[0].points.constFirst().value, 100.0);
        QCOMPARE(m_google->requests()[0].queryValue("filter"),
            QStringLiteral("metric.type = \"monitoring.googleapis.com/uptime_check/check_passed\" AND "
                           "metric.labels.check_id = \"home-1\" AND metric.labels.checker_location = \"eur-belgium\""));
        QVERIFY(!m_google->requests()[0].query.contains("groupByFields"));
    }

    // Names from Google are quoted as filter text: a quote or backslash cannot end the string.
    void quoting()
    {
        const QString odd = "a\"b\\c";
        QCOMPARE(HealthQueries::quoted(odd), QStringLiteral("\"a\\\"b\\\\c\""));
        ServiceLevelObjective objective;
        objective.name = "projects/p/services/s\"x/serviceLevelObjectives/o";
        const QString expected
            = "select_slo_burn_rate(\"projects/p/services/s\\\"x/serviceLevelObjectives/o\", \"1h\")";
        QCOMPARE(HealthQueries::burnRate(objective, "1h").filter, expected);
    }
};

QTEST_GUILESS_MAIN(TestHealthReading)
#include "tst_healthreading.moc"
