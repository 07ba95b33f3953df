#include "AwaitTask.h"
#include "FakeGoogle.h"
#include "net/BodyBudget.h"
#include "net/Endpoints.h"
#include "net/NetworkError.h"
#include "sources/GoogleMonitoringSource.h"
#include "sources/MonitoringError.h"
#include "sources/MonitoringRequests.h"
#include "templates/Templates.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

using namespace nbr;
using nbr::test::awaitTask;
using nbr::test::FakeGoogle;
using nbr::test::FakeResponse;

Q_DECLARE_METATYPE(std::optional<QString>)

namespace {
const QDateTime noon(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);
const TimeWindow hour{noon.addSecs(-3600).addMSecs(250), noon.addMSecs(999)};

MetricQuery requestCount()
{
    return Templates::cloudRun().constFirst().series.constFirst().query;
}

QJsonObject pointsPage(const QList<std::pair<QString, double>> &points, const QString &nextPageToken = {})
{
    QJsonArray array;
    for (const auto &[endTime, value] : points)
        array.append(QJsonObject{{QStringLiteral("interval"), QJsonObject{{QStringLiteral("endTime"), endTime}}},
            {QStringLiteral("value"), QJsonObject{{QStringLiteral("doubleValue"), value}}}});
    QJsonObject page{{QStringLiteral("timeSeries"), QJsonArray{QJsonObject{{QStringLiteral("points"), array}}}}};
    if (!nextPageToken.isNull())
        page.insert(QStringLiteral("nextPageToken"), nextPageToken);
    return page;
}

Resource checkout()
{
    return Resource(ResourceKind::cloudRun, QStringLiteral("shop-prod"), QStringLiteral("checkout"));
}
} // namespace

class TestMonitoringRequests : public QObject
{
    Q_OBJECT

    QNetworkAccessManager m_session;
    std::unique_ptr<FakeGoogle> m_google;
    int m_tokenCalls = 0;

    std::shared_ptr<GoogleMonitoringSource> source(std::optional<QString> userProject = std::nullopt, Clock clock = {})
    {
        auto tokens = [this]() -> QCoro::Task<QString> { co_return QStringLiteral("tok+%1").arg(++m_tokenCalls); };
        return std::make_shared<GoogleMonitoringSource>(
            tokens, std::move(userProject), &m_session, m_google->url(), std::move(clock));
    }

private Q_SLOTS:
    void init()
    {
        m_google = std::make_unique<FakeGoogle>();
        m_tokenCalls = 0;
    }

    void queryItemsInOrder()
    {
        auto query = requestCount();
        query.groupBy = QStringLiteral("metric.labels.response_code_class");
        const auto url = MonitoringRequests::panelSeries(
            m_google->url(), QStringLiteral("shop-prod"), query, QStringLiteral("checkout"), hour, 60);
        QCOMPARE(url.path(QUrl::FullyEncoded), QStringLiteral("/v3/projects/shop-prod/timeSeries"));
        QCOMPARE(url.query(QUrl::FullyEncoded),
            QStringLiteral("filter=metric.type%20%3D%20%22run.googleapis.com/request_count%22%20AND%20"
                           "resource.type%20%3D%20%22cloud_run_revision%22%20AND%20"
                           "resource.labels.service_name%20%3D%20%22checkout%22"
                           "&interval.startTime=2024-05-01T11:00:00Z&interval.endTime=2024-05-01T12:00:00Z"
                           "&view=FULL&aggregation.alignmentPeriod=60s&aggregation.perSeriesAligner=ALIGN_RATE"
                           "&aggregation.crossSeriesReducer=REDUCE_SUM"
                           "&aggregation.groupByFields=metric.labels.response_code_class"));
    }

    void optionalAggregationItems_data()
    {
        QTest::addColumn<bool>("withReducer");
        QTest::addColumn<bool>("withAlignment");
        QTest::addColumn<bool>("headersOnly");
        QTest::addColumn<QByteArrayList>("names");
        const QByteArrayList base{"filter", "interval.startTime", "interval.endTime", "view"};
        QTest::newRow("no reducer: no reducer and no grouping")
            << false << true << false
            << base + QByteArrayList{"aggregation.alignmentPeriod", "aggregation.perSeriesAligner"};
        QTest::newRow("no alignment: no aggregation at all") << true << false << true << base;
    }

    void optionalAggregationItems()
    {
        QFETCH(bool, withReducer);
        QFETCH(bool, withAlignment);
        QFETCH(bool, headersOnly);
        QFETCH(QByteArrayList, names);
        auto query = requestCount();
        query.groupBy = QStringLiteral("metric.labels.x"); // never sent without a reducer
        if (!withReducer)
            query.reducer.reset();
        // A probe is the one request without alignment, and it asks for headers only.
        QUrl url;
        if (withAlignment)
            url = MonitoringRequests::panelSeries(
                m_google->url(), QStringLiteral("shop-prod"), query, QStringLiteral("c"), hour, 300);
        else
            url = MonitoringRequests::probe(m_google->url(), QStringLiteral("shop-prod"),
                MonitoringRequests::filter(query, QStringLiteral("c")), hour);
        QByteArrayList sent;
        for (const auto &item : url.query(QUrl::FullyEncoded).toLatin1().split('&'))
            sent.append(item.left(item.indexOf('=')));
        QCOMPARE(sent, names);
        QVERIFY(url.query(QUrl::FullyEncoded)
                    .contains(headersOnly ? QStringLiteral("view=HEADERS") : QStringLiteral("view=FULL")));
    }

    void filterEscapesTheMatchValue_data()
    {
        QTest::addColumn<bool>("prefix");
        QTest::addColumn<QString>("matchValue");
        QTest::addColumn<QString>("clause");
        QTest::newRow("plain") << false << "checkout"
                               << "resource.labels.service_name = \"checkout\"";
        QTest::newRow("quote") << false << "a\"b"
                               << "resource.labels.service_name = \"a\\\"b\"";
        QTest::newRow("backslash") << false << "a\\b"
                                   << "resource.labels.service_name = \"a\\\\b\"";
        QTest::newRow("backslash before quote") << false << "\\\""
                                                << "resource.labels.service_name = \"\\\\\\\"\"";
        QTest::newRow("instance prefix") << true << "web"
                                         << "metric.labels.instance_name = starts_with(\"web-\")";
        QTest::newRow("instance prefix escaped") << true << "w\"b"
                                                 << "metric.labels.instance_name = starts_with(\"w\\\"b-\")";
    }

    void filterEscapesTheMatchValue()
    {
        QFETCH(bool, prefix);
        QFETCH(QString, matchValue);
        QFETCH(QString, clause);
        auto query = requestCount();
        if (prefix)
            query.match = ResourceMatch::instanceNamePrefix();
        query.extraFilter = QStringLiteral(R"(metric.labels.response_code_class = "5xx")");
        QCOMPARE(MonitoringRequests::filter(query, matchValue),
            QStringLiteral(
                R"(metric.type = "run.googleapis.com/request_count" AND resource.type = "cloud_run_revision" AND )")
                + clause + QStringLiteral(R"( AND metric.labels.response_code_class = "5xx")"));
    }

    // Over real HTTP: what the server receives is what was meant, byte for byte.
    void wireEncoding()
    {
        m_google->enqueue(FakeResponse::json({}));
        auto query = requestCount();
        query.extraFilter = QStringLiteral("metric.labels.code = \"a+b&c=d#e\"");
        const auto url = MonitoringRequests::panelSeries(
            m_google->url(), QStringLiteral("example.com:my project"), query, QStringLiteral("check out"), hour, 60);
        awaitTask(source()->getAll(MonitoringRequests::pageURL(url, QStringLiteral("p+q/r")), 5));
        QCOMPARE(m_google->requests().size(), 1);
        const auto &request = m_google->requests().constFirst();
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.path, QByteArray("/v3/projects/example.com%3Amy%20project/timeSeries"));
        QVERIFY(!request.query.contains('+'));
        QVERIFY(request.query.contains("%2B"));
        QCOMPARE(request.queryValue("filter"), MonitoringRequests::filter(query, QStringLiteral("check out")));
        QCOMPARE(request.queryValue("pageToken"), QStringLiteral("p+q/r"));
        QVERIFY(request.query.endsWith("&pageToken=p%2Bq%2Fr"));
        QCOMPARE(request.queryNames().size(), 8);
    }

    void pageURL()
    {
        const QUrl url(QStringLiteral("https://monitoring.example/v3/projects/p/timeSeries?view=FULL"));
        QCOMPARE(MonitoringRequests::pageURL(url, std::nullopt), url);
        QCOMPARE(MonitoringRequests::pageURL(url, QStringLiteral("a b")).toString(QUrl::FullyEncoded),
            QStringLiteral("https://monitoring.example/v3/projects/p/timeSeries?view=FULL&pageToken=a%20b"));
        const QUrl bare(QStringLiteral("https://monitoring.example/x"));
        QCOMPARE(MonitoringRequests::pageURL(bare, QStringLiteral("t")).toString(QUrl::FullyEncoded),
            QStringLiteral("https://monitoring.example/x?pageToken=t"));
    }

    void headers_data()
    {
        QTest::addColumn<std::optional<QString>>("userProject");
        QTest::newRow("billed to the project") << std::optional<QString>(QStringLiteral("shop-prod"));
        QTest::newRow("not billed") << std::optional<QString>();
    }

    void headers()
    {
        QFETCH(std::optional<QString>, userProject);
        m_google->enqueue(FakeResponse::json(pointsPage({}, QStringLiteral("next"))));
        m_google->enqueue(FakeResponse::json(pointsPage({})));
        awaitTask(source(userProject)->getAll(m_google->url(), 5));
        QCOMPARE(m_google->requests().size(), 2);
        // A fresh token for every page.
        QCOMPARE(m_google->requests()[0].header("Authorization"), QByteArray("Bearer tok+1"));
        QCOMPARE(m_google->requests()[1].header("Authorization"), QByteArray("Bearer tok+2"));
        for (const auto &request : m_google->requests()) {
            QCOMPARE(request.hasHeader("X-Goog-User-Project"), userProject.has_value());
            if (userProject)
                QCOMPARE(request.header("X-Goog-User-Project"), userProject->toUtf8());
        }
        QCOMPARE(m_google->requests()[1].queryValue("pageToken"), QStringLiteral("next"));
    }

    void pagingStops_data()
    {
        QTest::addColumn<int>("maxPages");
        QTest::addColumn<int>("offered");
        QTest::addColumn<int>("requested");
        QTest::newRow("five of many") << 5 << 9 << 5;
        QTest::newRow("three of many") << 3 << 9 << 3;
        QTest::newRow("fewer than the limit") << 5 << 2 << 2;
    }

    void pagingStops()
    {
        QFETCH(int, maxPages);
        QFETCH(int, offered);
        QFETCH(int, requested);
        int served = 0;
        m_google->setHandler([&](const auto &) {
            ++served;
            return FakeResponse::json(
                pointsPage({}, served < offered ? QStringLiteral("page%1").arg(served) : QString()));
        });
        const auto pages = awaitTask(source()->getAll(m_google->url(), maxPages));
        QCOMPARE(pages.size(), requested);
        QCOMPARE(m_google->requests().size(), requested);
    }

    void emptyPageTokenEndsPaging()
    {
        m_google->enqueue(FakeResponse::json(pointsPage({}, QStringLiteral(""))));
        m_google->enqueue(FakeResponse::json(pointsPage({})));
        QCOMPARE(awaitTask(source()->getAll(m_google->url(), 5)).size(), 1);
        QCOMPARE(m_google->requests().size(), 1);
    }

    void errorAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("description");
        QTest::newRow("403 with Google's message")
            << 403
            << QByteArray(
                   R"({"error":{"code":403,"message":"Permission monitoring.timeSeries.list denied (or it may not exist).","status":"PERMISSION_DENIED"}})")
            << "Google answered 403: Permission monitoring.timeSeries.list denied (or it may not exist).";
        QTest::newRow("502 with an HTML page")
            << 502 << QByteArray("<html><body>Bad Gateway</body></html>") << "Google answered 502: unknown error";
        QTest::newRow("error member not an object")
            << 500 << QByteArray(R"({"error":"boom"})") << "Google answered 500: unknown error";
        QTest::newRow("201 is not 200") << 201 << QByteArray("{}") << "Google answered 201: unknown error";
        QTest::newRow("200 with an array")
            << 200 << QByteArray("[]") << "Google sent a response the app could not read.";
        QTest::newRow("200 with HTML") << 200 << QByteArray("<html/>")
                                       << "Google sent a response the app could not read.";
    }

    void errorAnswers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, description);
        m_google->enqueue(FakeResponse::raw(status, body));
        try {
            awaitTask(source()->getAll(m_google->url(), 5));
            QFAIL("no error thrown");
        } catch (const MonitoringError &error) {
            QCOMPARE(error.description(), description);
            QCOMPARE(error.kind() == MonitoringError::Kind::api, status != 200);
            if (status != 200)
                QCOMPARE(error.status(), status);
        }
    }

    void transportFailures()
    {
        // Nothing listens on a port just freed.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const QUrl nowhere(QStringLiteral("http://127.0.0.1:%1/").arg(closed.serverPort()));
        closed.close();
        QVERIFY_THROWS_EXCEPTION(NetworkError, awaitTask(source()->getAll(nowhere, 5)));

        m_google->enqueue(FakeResponse::never());
        auto slow = source();
        slow->setLimits({.deadline = std::chrono::milliseconds(300)});
        try {
            awaitTask(slow->getAll(m_google->url(), 5));
            QFAIL("no time-out");
        } catch (const NetworkError &error) {
            QCOMPARE(error.description(), QStringLiteral("Google did not answer in time."));
        }
    }

    // A connection that fails after a good status line is a transport failure, not an answer
    // that could not be read.
    void failuresMidBody_data()
    {
        QTest::addColumn<bool>("stall");
        QTest::addColumn<QString>("description");
        QTest::newRow("cut") << false << "Could not reach Google: ";
        QTest::newRow("stalled") << true << "Google did not answer in time.";
    }

    void failuresMidBody()
    {
        QFETCH(bool, stall);
        QFETCH(QString, description);
        const auto full = FakeResponse::json(pointsPage({{"2024-05-01T11:59:00Z", 300}}));
        m_google->enqueue(stall ? full.stallAfter(10) : full.cutAfter(10));
        auto slow = source();
        slow->setLimits({.deadline = std::chrono::milliseconds(300)});
        try {
            awaitTask(slow->getAll(m_google->url(), 5));
            QFAIL("no error");
        } catch (const NetworkError &error) {
            QVERIFY2(error.description().startsWith(description), qPrintable(error.description()));
        }
    }

    // Servers that misbehave: every request still ends, soon, with the text the user should see,
    // and an answer without end is read no further than the cap.
    void everyRequestEnds_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QString>("description");
        const auto page = FakeResponse::json(pointsPage({{"2024-05-01T11:59:00Z", 300}}));
        const QString late = QStringLiteral("Google did not answer in time.");
        const QString unreadable = QStringLiteral("Google sent a response the app could not read.");
        QTest::newRow("never answers") << FakeResponse::never() << late;
        QTest::newRow("trickles a byte at a time") << page.trickling(std::chrono::milliseconds(20)) << late;
        QTest::newRow("stalls mid-body") << page.stallAfter(5) << late;
        QTest::newRow("never ends") << FakeResponse::neverEnding() << unreadable;
        QTest::newRow("declares a huge body") << FakeResponse::raw(200, QByteArray(3 * 1024 * 1024, ' ')) << unreadable;
    }

    void everyRequestEnds()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(QString, description);
        m_google->enqueue(answer);
        auto limited = source();
        limited->setLimits({std::chrono::milliseconds(600), 1024 * 1024});
        QElapsedTimer took;
        took.start();
        try {
            awaitTask(limited->getAll(m_google->url(), 5));
            QFAIL("no error");
        } catch (const Error &error) {
            QCOMPARE(error.description(), description);
        }
        QVERIFY2(took.elapsed() < 3000, qPrintable(QString::number(took.elapsed())));
        // Read up to the cap and a little beyond, never the stream's whole length.
        QVERIFY2(m_google->streamedBytes() < 16 * 1024 * 1024, qPrintable(QString::number(m_google->streamedBytes())));
    }

    // Every body on its way shares one budget: an answer that would pass it is given up as
    // unreadable while another holds most of it, and what a request held is given back when it ends.
    void answersShareOneBudget()
    {
        auto &budget = BodyBudget::process();
        budget.setLimit(1536 * 1024);
        const auto restore = qScopeGuard([&budget] { budget.setLimit(BodyBudget::defaultLimit); });
        auto page = pointsPage({{"2024-05-01T11:59:00Z", 300}});
        page.insert("filler", QString(1024 * 1024, u'x'));
        const auto megabyte = FakeResponse::json(page);
        m_google->enqueue(megabyte.stallAfter(megabyte.body.size() - 10));
        m_google->enqueue(megabyte);
        m_google->enqueue(megabyte);
        auto limited = source();
        limited->setLimits({std::chrono::milliseconds(1500), 4 * 1024 * 1024});

        auto stalled = limited->getAll(m_google->url(), 1);
        QTRY_VERIFY(budget.held() > 1024 * 1024);
        try {
            awaitTask(limited->getAll(m_google->url(), 1));
            QFAIL("no error");
        } catch (const Error &error) {
            QCOMPARE(error.description(), QStringLiteral("Google sent a response the app could not read."));
        }
        QVERIFY_THROWS_EXCEPTION(NetworkError, awaitTask(std::move(stalled)));
        QCOMPARE(budget.held(), 0);
        QCOMPARE(
            awaitTask(limited->getAll(m_google->url(), 1)).constFirst().value("filler").toString().size(), 1024 * 1024);
        QCOMPARE(budget.held(), 0);
    }

    // Any other list below a project: each path segment encoded on its own, the query items in
    // order and encoded as every query is, pages followed up to the request's limit.
    void otherListRequests()
    {
        const ListRequest request{QStringLiteral("services/check out/serviceLevelObjectives"),
            {{QStringLiteral("filter"), QStringLiteral("state=\"OPEN\" AND a+b")}, {QStringLiteral("pageSize"), "10"}},
            2};
        const auto url = MonitoringRequests::list(m_google->url(), QStringLiteral("org:shop"), request);
        QCOMPARE(url.path(QUrl::FullyEncoded),
            QStringLiteral("/v3/projects/org%3Ashop/services/check%20out/serviceLevelObjectives"));
        QCOMPARE(url.query(QUrl::FullyEncoded), QStringLiteral("filter=state%3D%22OPEN%22%20AND%20a%2Bb&pageSize=10"));

        m_google->setHandler([](const auto &) { return FakeResponse::json({{"nextPageToken", "more"}}); });
        const auto pages = awaitTask(source(QStringLiteral("shop"))->list(QStringLiteral("shop-prod"), request));
        QCOMPARE(pages.size(), 2);
        QCOMPARE(m_google->requests().size(), 2);
        QCOMPARE(m_google->requests()[0].path, "/v3/projects/shop-prod/services/check%20out/serviceLevelObjectives");
        QCOMPARE(m_google->requests()[1].queryValue("pageToken"), QStringLiteral("more"));
        QCOMPARE(m_google->requests()[1].header("X-Goog-User-Project"), "shop");
    }

    // A server that hands out the same page token again would have the same page read twice.
    void repeatedPageTokenStops()
    {
        m_google->setHandler([&](const auto &) {
            return FakeResponse::json(pointsPage({{"2024-05-01T11:59:00Z", 300}}, QStringLiteral("same")));
        });
        const auto pages = awaitTask(source()->getAll(m_google->url(), 5));
        QCOMPARE(pages.size(), 2);
        QCOMPARE(m_google->requests().size(), 2);
        QCOMPARE(m_google->requests()[1].queryValue("pageToken"), QStringLiteral("same"));
    }

    void tokenFailurePassesThrough()
    {
        auto failing = []() -> QCoro::Task<QString> {
            throw Error(QStringLiteral("not signed in"));
            co_return QString();
        };
        auto failingSource
            = std::make_shared<GoogleMonitoringSource>(failing, std::nullopt, &m_session, m_google->url());
        try {
            awaitTask(failingSource->getAll(m_google->url(), 5));
            QFAIL("no error");
        } catch (const Error &error) {
            QCOMPARE(error.description(), QStringLiteral("not signed in"));
        }
        QVERIFY(m_google->requests().isEmpty());
    }

    void cancellingAbortsTheRequest()
    {
        m_google->enqueue(FakeResponse::never());
        const auto token = CancelToken::make();
        connect(m_google.get(), &FakeGoogle::requestReceived, this, [token] { token.cancel(); });
        const auto panel = Templates::cloudRun().constFirst();
        QVERIFY_THROWS_EXCEPTION(
            CancelledError, awaitTask(source()->fetch(panel, checkout(), hour, token), std::chrono::seconds(5)));
        QCOMPARE(m_google->requests().size(), 1);
    }

    void fetchDecodesEachSeriesInOrder()
    {
        const auto latency = *Templates::panel(u"run.latency", checkout());
        m_google->enqueue(
            FakeResponse::json(pointsPage({{"2024-05-01T11:59:00Z", 300}, {"2024-05-01T11:58:00Z", 280}})));
        m_google->enqueue(FakeResponse::json(pointsPage({{"2024-05-01T11:58:00Z", 90}})));
        const auto series = awaitTask(source()->fetch(latency, checkout(), hour));
        QCOMPARE(series.size(), 2);
        QCOMPARE(series[0].name, QStringLiteral("p95"));
        QCOMPARE(series[0].points.size(), 2);
        QCOMPARE(series[0].points[0].value, 280.0);
        QCOMPARE(series[1].name, QStringLiteral("p50"));
        QCOMPARE(m_google->requests()[0].queryValue("aggregation.crossSeriesReducer"),
            QStringLiteral("REDUCE_PERCENTILE_95"));
        QCOMPARE(m_google->requests()[1].queryValue("aggregation.crossSeriesReducer"),
            QStringLiteral("REDUCE_PERCENTILE_50"));
        QCOMPARE(m_google->requests()[0].queryValue("aggregation.alignmentPeriod"), QStringLiteral("60s"));
    }

    void fetchFillsSilenceWithZeros()
    {
        const auto api
            = Resource(ResourceKind::api, QStringLiteral("shop-prod"), QStringLiteral("pubsub.googleapis.com"));
        const auto errors = *Templates::panel(u"api.errors", api);
        m_google->enqueue(FakeResponse::json({})); // no 4xx at all
        m_google->enqueue(FakeResponse::json(pointsPage({{"2024-05-01T11:30:00Z", 2}})));
        auto s = source(std::nullopt, [] { return noon; });
        const auto series = awaitTask(s->fetch(errors, api, hour));
        QCOMPARE(series.size(), 2);
        QCOMPARE(series[0].name, QStringLiteral("4xx"));
        QCOMPARE(series[0].points.size(), 57); // 11:01 … 11:57
        QCOMPARE(series[1].name, QStringLiteral("5xx"));
        QCOMPARE(series[1].points.size(), 57);
        QCOMPARE(series[1].points[29].value, 2.0);
    }

    void failureEndsTheWholeFetch()
    {
        const auto latency = *Templates::panel(u"run.latency", checkout());
        m_google->enqueue(FakeResponse::json(pointsPage({{"2024-05-01T11:59:00Z", 300}})));
        m_google->enqueue(FakeResponse::googleError(429, QStringLiteral("Quota exceeded")));
        QVERIFY_THROWS_EXCEPTION(MonitoringError, awaitTask(source()->fetch(latency, checkout(), hour)));
    }

    void endpointOverrides_data()
    {
        QTest::addColumn<QString>("override");
        QTest::addColumn<QString>("used");
        QTest::newRow("none") << ""
                              << "https://monitoring.googleapis.com";
        QTest::newRow("https anywhere") << "https://proxy.example:8443/google"
                                        << "https://proxy.example:8443/google";
        QTest::newRow("http on loopback") << "http://127.0.0.1:9000"
                                          << "http://127.0.0.1:9000";
        QTest::newRow("http on localhost") << "http://localhost:9000"
                                           << "http://localhost:9000";
        QTest::newRow("http elsewhere refused") << "http://proxy.example"
                                                << "https://monitoring.googleapis.com";
        QTest::newRow("other scheme refused") << "ftp://127.0.0.1"
                                              << "https://monitoring.googleapis.com";
    }

    void endpointOverrides()
    {
        QFETCH(QString, override);
        QFETCH(QString, used);
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("NBR_MONITORING_URL"), override);
        QCOMPARE(GoogleEndpoints::fromEnvironment(environment).monitoring, QUrl(used));
    }
};

QTEST_GUILESS_MAIN(TestMonitoringRequests)
#include "tst_monitoringrequests.moc"
