// The overview's batched reads against the strict fake Google: per kind and headline one list
// request for the whole kind (filter without any resource, grouped by the naming label, aligned
// as a card over the same window), pages followed, the day before asked the same way, and what
// each resource's row gets out of it.
#include "AwaitTask.h"
#include "FakeGoogle.h"
#include "FakeOverview.h"
#include "overview/KindQuery.h"
#include "overview/KindReading.h"
#include "sources/GoogleMonitoringSource.h"
#include "sources/MonitoringError.h"
#include "values/Comparison.h"

#include <QNetworkAccessManager>
#include <QTest>

using namespace nbr;
using nbr::test::awaitTask;
using nbr::test::FakeGoogle;
using nbr::test::FakeOverview;
using nbr::test::FakeResponse;
using nbr::test::FakeSeries;
using nbr::test::RecordedRequest;

Q_DECLARE_METATYPE(nbr::ResourceKind)

namespace {

const QString project = QStringLiteral("shop-prod");
const QDateTime noon(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);
const TimeWindow hour{noon.addSecs(-3600), noon};

QString matchValueOf(ResourceKind kind, const QString &name)
{
    return kind == ResourceKind::cloudSQL ? project + u':' + name : name;
}

// The metric label an extra clause such as `metric.labels.response_code_class = "5xx"` asks for.
std::pair<QString, QString> metricLabelOf(const Headline &headline)
{
    const auto clause = headline.series.query.extraFilter.value_or(QString());
    if (clause.isEmpty())
        return {QStringLiteral("response_code_class"), QStringLiteral("2xx")};
    const QString name = clause.section(u' ', 0, 0).section(u'.', 2);
    QString value = clause.section(u' ', 2);
    value.remove(u'"');
    return {name, value};
}

// Resource `index` of a kind in the fake's data: for every headline two raw time series (two
// revisions, zones or the like) with the values (index + 1) × base × 1 and × 2 on every minute of
// the window, half of that on every minute of the same window a day earlier. The base is 1 for
// the first headline and 10 for the second, each in the headline's unit once scaled.
void addResource(FakeOverview &data, ResourceKind kind, const QString &name, int index)
{
    const auto &headlines = Headlines::of(kind);
    for (qsizetype k = 0; k < headlines.size(); ++k) {
        const auto &query = headlines[k].series.query;
        const double base = k == 0 ? 1 : 10;
        for (int copy = 1; copy <= 2; ++copy) {
            FakeSeries series{query.metricType, query.resourceType,
                {{headlines[k].label, matchValueOf(kind, name)}, {QStringLiteral("copy"), QString::number(copy)}},
                {metricLabelOf(headlines[k])}, {}};
            const double value = (index + 1) * base * copy / query.scale;
            for (int minute = 0; minute <= 60; ++minute) {
                const auto at = hour.start.addSecs(minute * 60);
                series.points.append({at, value});
                series.points.append({at.addDays(-1), value / 2});
            }
            data.add(project, series);
        }
    }
}

} // namespace

class TestOverviewQueries : public QObject
{
    Q_OBJECT

    QNetworkAccessManager m_session;
    std::unique_ptr<FakeGoogle> m_google;
    std::unique_ptr<FakeOverview> m_data;

    std::shared_ptr<GoogleMonitoringSource> source()
    {
        auto tokens = []() -> QCoro::Task<QString> { co_return QStringLiteral("ya29.overview"); };
        return std::make_shared<GoogleMonitoringSource>(tokens, std::nullopt, &m_session, m_google->url());
    }

    KindAnswer read(ResourceKind kind, const TimeWindow &window = hour)
    {
        // Generous: a kind of 200 resources under the sanitizers on a busy machine takes a while.
        return awaitTask(KindReading::read(source(), project, kind, window, noon), std::chrono::minutes(2));
    }

private Q_SLOTS:
    void init()
    {
        m_google = std::make_unique<FakeGoogle>();
        m_data = std::make_unique<FakeOverview>();
        m_google->setHandler(m_data->handler());
    }

    void batchedRequestPerKind_data()
    {
        QTest::addColumn<ResourceKind>("kind");
        QTest::addColumn<QStringList>("filters");
        QTest::addColumn<QString>("groupBy");
        QTest::addColumn<QStringList>("aligners");
        QTest::addColumn<QStringList>("reducers");
        // The now values of resource 1 (the second), per headline; the day before is half.
        QTest::addColumn<QList<double>>("values");
        QTest::newRow("Cloud Run: requests and server errors")
            << ResourceKind::cloudRun
            << QStringList{"metric.type = \"run.googleapis.com/request_count\" AND resource.type = "
                           "\"cloud_run_revision\"",
                   "metric.type = \"run.googleapis.com/request_count\" AND resource.type = \"cloud_run_revision\" "
                   "AND metric.labels.response_code_class = \"5xx\""}
            << "resource.label.service_name" << QStringList{"ALIGN_RATE", "ALIGN_RATE"}
            << QStringList{"REDUCE_SUM", "REDUCE_SUM"}
            // Requests count every class: 2 × 3 of its own plus 2 × 30 answered with 5xx.
            << QList<double>{66, 60};
        QTest::newRow("Cloud SQL: CPU, the busier copy")
            << ResourceKind::cloudSQL
            << QStringList{"metric.type = \"cloudsql.googleapis.com/database/cpu/utilization\" AND resource.type = "
                           "\"cloudsql_database\""}
            << "resource.label.database_id" << QStringList{"ALIGN_MEAN"} << QStringList{"REDUCE_MAX"}
            << QList<double>{4};
        QTest::newRow("load balancer: requests")
            << ResourceKind::loadBalancer
            << QStringList{"metric.type = \"loadbalancing.googleapis.com/https/request_count\" AND resource.type = "
                           "\"https_lb_rule\""}
            << "resource.label.url_map_name" << QStringList{"ALIGN_RATE"} << QStringList{"REDUCE_SUM"}
            << QList<double>{6};
        QTest::newRow("instance group: size")
            << ResourceKind::instanceGroup
            << QStringList{"metric.type = \"compute.googleapis.com/instance_group/size\" AND resource.type = "
                           "\"instance_group\""}
            << "resource.label.instance_group_name" << QStringList{"ALIGN_MEAN"} << QStringList{"REDUCE_SUM"}
            << QList<double>{6};
        QTest::newRow("bucket: requests")
            << ResourceKind::bucket
            << QStringList{"metric.type = \"storage.googleapis.com/api/request_count\" AND resource.type = "
                           "\"gcs_bucket\""}
            << "resource.label.bucket_name" << QStringList{"ALIGN_RATE"} << QStringList{"REDUCE_SUM"}
            << QList<double>{6};
        QTest::newRow("Google API: calls")
            << ResourceKind::api
            << QStringList{"metric.type = \"serviceruntime.googleapis.com/api/request_count\" AND resource.type = "
                           "\"consumed_api\""}
            << "resource.label.service" << QStringList{"ALIGN_RATE"} << QStringList{"REDUCE_SUM"} << QList<double>{6};
    }

    void batchedRequestPerKind()
    {
        QFETCH(ResourceKind, kind);
        QFETCH(QStringList, filters);
        QFETCH(QString, groupBy);
        QFETCH(QStringList, aligners);
        QFETCH(QStringList, reducers);
        QFETCH(QList<double>, values);
        addResource(*m_data, kind, QStringLiteral("alpha"), 0);
        addResource(*m_data, kind, QStringLiteral("beta"), 1);
        addResource(*m_data, kind, QStringLiteral("not-discovered"), 2);

        const KindAnswer answer = read(kind);

        // One request now and one for the day before per headline, whatever the resources.
        const auto &requests = m_google->requests();
        QCOMPARE(requests.size(), 2 * filters.size());
        QCOMPARE(answer.lists, requests.size());
        for (qsizetype i = 0; i < requests.size(); ++i) {
            const RecordedRequest &request = requests[i];
            const qsizetype headline = i / 2;
            const bool past = i % 2 == 1;
            QCOMPARE(request.path, "/v3/projects/shop-prod/timeSeries");
            QCOMPARE(request.queryValue("filter"), filters[headline]);
            QCOMPARE(request.queryValue("aggregation.groupByFields"), groupBy);
            QCOMPARE(request.queryValue("aggregation.alignmentPeriod"), QStringLiteral("60s"));
            QCOMPARE(request.queryValue("aggregation.perSeriesAligner"), aligners[headline]);
            QCOMPARE(request.queryValue("aggregation.crossSeriesReducer"), reducers[headline]);
            QCOMPARE(request.queryValue("interval.startTime"),
                past ? QStringLiteral("2024-04-30T11:00:00Z") : QStringLiteral("2024-05-01T11:00:00Z"));
            QCOMPARE(request.queryValue("interval.endTime"),
                past ? QStringLiteral("2024-04-30T12:00:00Z") : QStringLiteral("2024-05-01T12:00:00Z"));
            QVERIFY(!request.queryNames().contains("pageToken"));
        }

        for (qsizetype headline = 0; headline < values.size(); ++headline) {
            const auto beta = KindReading::valueOf(answer, int(headline), matchValueOf(kind, QStringLiteral("beta")));
            QVERIFY(beta.now);
            QCOMPARE(beta.now->date, noon);
            QCOMPARE(beta.now->value, values[headline]);
            QCOMPARE(beta.dayBefore.value_or(-1), values[headline] / 2);
            QCOMPARE(beta.line.points.size(), 61);
            const auto alpha = KindReading::valueOf(answer, int(headline), matchValueOf(kind, QStringLiteral("alpha")));
            QCOMPARE(alpha.now->value, values[headline] / 2);
        }
    }

    // A project's size never changes what it costs: the whole kind is one request per headline
    // and window, for 2 services as for 200.
    void requestsDoNotGrowWithResources()
    {
        QList<int> counted;
        for (int services : {2, 200}) {
            init();
            for (int i = 0; i < services; ++i)
                addResource(*m_data, ResourceKind::cloudRun, QStringLiteral("svc-%1").arg(i), i);
            const KindAnswer answer = read(ResourceKind::cloudRun);
            QCOMPARE(answer.recent.constFirst().size(), services);
            counted.append(int(m_google->requests().size()));
        }
        QCOMPARE(counted, (QList<int>{4, 4}));
    }

    // Google cuts a long answer into pages: every page is read, each behind the token it gave.
    void pagesFollowed()
    {
        m_data->setPageSize(2);
        for (int i = 0; i < 5; ++i)
            addResource(*m_data, ResourceKind::loadBalancer, QStringLiteral("lb-%1").arg(i), i);
        const KindAnswer answer = read(ResourceKind::loadBalancer);
        QCOMPARE(answer.pages, 6); // three now, three the day before
        QCOMPARE(m_google->requests().size(), 6);
        QCOMPARE(m_google->requests()[1].queryValue("pageToken"), QStringLiteral("page-1"));
        QCOMPARE(answer.recent.constFirst().size(), 5);
        QCOMPARE(answer.dayBefore.constFirst().size(), 5);
        for (int i = 0; i < 5; ++i) {
            const auto value = KindReading::valueOf(answer, 0, QStringLiteral("lb-%1").arg(i));
            QCOMPARE(value.now->value, 3.0 * (i + 1));
        }
    }

    // Silence is not zero, except where a card says it is: a service with no requests answered
    // has no value, while its server-error rate is a line of zeros, as its card draws it.
    void resourceMissingFromTheAnswer()
    {
        addResource(*m_data, ResourceKind::cloudRun, QStringLiteral("busy"), 0);
        const KindAnswer answer = read(ResourceKind::cloudRun);
        const auto requests = KindReading::valueOf(answer, 0, QStringLiteral("quiet"));
        QVERIFY(!requests.now);
        QVERIFY(!requests.dayBefore);
        QVERIFY(requests.line.points.isEmpty());
        const auto errors = KindReading::valueOf(answer, 1, QStringLiteral("quiet"));
        QVERIFY(errors.now);
        QCOMPARE(errors.now->value, 0.0);
        QCOMPARE(errors.dayBefore.value_or(-1), 0.0);
        QVERIFY(!errors.line.points.isEmpty());
    }

    // The day before failing leaves the present shown, says why, and is not asked again for the
    // kind's next headline.
    void dayBeforeFails()
    {
        addResource(*m_data, ResourceKind::cloudRun, QStringLiteral("checkout"), 0);
        m_google->setHandler([this](const RecordedRequest &request) {
            if (request.queryValue("interval.endTime").startsWith(QStringLiteral("2024-04-30")))
                return FakeResponse::googleError(403, QStringLiteral("Permission denied for the past."));
            return m_data->answer(request);
        });
        const KindAnswer answer = read(ResourceKind::cloudRun);
        QCOMPARE(answer.dayBeforeError.value_or(QString()),
            QStringLiteral("Google answered 403: Permission denied for the past."));
        QCOMPARE(m_google->requests().size(), 3);
        const auto value = KindReading::valueOf(answer, 0, QStringLiteral("checkout"));
        QCOMPARE(value.now->value, 33.0);
        QVERIFY(!value.dayBefore);
    }

    void presentFailsTheKind()
    {
        m_google->setHandler(
            [](const RecordedRequest &) { return FakeResponse::googleError(403, QStringLiteral("No access.")); });
        try {
            read(ResourceKind::bucket);
            QFAIL("no error");
        } catch (const MonitoringError &error) {
            QCOMPARE(error.description(), QStringLiteral("Google answered 403: No access."));
        }
        QCOMPARE(m_google->requests().size(), 1);
    }

    // The fake is only worth its refusals: what Google would refuse, it refuses in Google's shape.
    void fakeRefusesWhatGoogleRefuses_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("status");
        const QString metric = "filter=metric.type%20%3D%20%22a%2Fb%22";
        const QString interval = "&interval.startTime=2024-05-01T11:00:00Z&interval.endTime=2024-05-01T12:00:00Z";
        const QString grouped = "&aggregation.alignmentPeriod=60s&aggregation.perSeriesAligner=ALIGN_RATE"
                                "&aggregation.crossSeriesReducer=REDUCE_SUM";
        QTest::newRow("a well-formed grouped request") << metric + interval + grouped
                + "&aggregation.groupByFields=resource.label.service_name&aggregation.groupByFields=metric.label.x"
                                                       << 200;
        QTest::newRow("unterminated quote") << "filter=metric.type%20%3D%20%22a" + interval << 400;
        QTest::newRow("a bare word as value") << "filter=metric.type%20%3D%20a" + interval << 400;
        QTest::newRow("clauses without AND") << metric + "%20resource.type%20%3D%20%22x%22" + interval << 400;
        QTest::newRow("no metric type") << "filter=resource.type%20%3D%20%22x%22" + interval << 400;
        QTest::newRow("unknown field") << metric + "%20AND%20resource.name%20%3D%20%22x%22" + interval << 400;
        QTest::newRow("no end time") << metric << 400;
        QTest::newRow("reducer without alignment")
            << metric + interval + "&aggregation.crossSeriesReducer=REDUCE_SUM" << 400;
        QTest::newRow("alignment below a minute")
            << metric + interval + "&aggregation.alignmentPeriod=30s&aggregation.perSeriesAligner=ALIGN_RATE" << 400;
        QTest::newRow("alignment without unit")
            << metric + interval + "&aggregation.alignmentPeriod=60&aggregation.perSeriesAligner=ALIGN_RATE" << 400;
        QTest::newRow("group by a bare label")
            << metric + interval + grouped + "&aggregation.groupByFields=service_name" << 400;
        QTest::newRow("unknown aligner") << metric + interval
                + "&aggregation.alignmentPeriod=60s&aggregation.perSeriesAligner=ALIGN_FAST"
                                         << 400;
        QTest::newRow("unknown parameter") << metric + interval + "&groupBy=resource.label.service_name" << 400;
        QTest::newRow("filter twice") << metric + "&" + metric + interval << 400;
        QTest::newRow("a page token it never issued") << metric + interval + "&pageToken=page-1" << 400;
    }

    void fakeRefusesWhatGoogleRefuses()
    {
        QFETCH(QString, query);
        QFETCH(int, status);
        QUrl url = m_google->url();
        url.setPath(QStringLiteral("/v3/projects/shop-prod/timeSeries"));
        url.setQuery(query, QUrl::StrictMode);
        try {
            awaitTask(source()->getAll(url, 1));
            QCOMPARE(200, status);
        } catch (const MonitoringError &error) {
            QCOMPARE(error.status(), status);
            QVERIFY2(!error.message().isEmpty() && error.message() != u"unknown error", qPrintable(error.message()));
        }
    }

    // A token continues only the request that it was issued for.
    void pageTokenOfAnotherRequestRefused()
    {
        m_data->setPageSize(1);
        addResource(*m_data, ResourceKind::bucket, QStringLiteral("a"), 0);
        addResource(*m_data, ResourceKind::bucket, QStringLiteral("b"), 1);
        const auto &headline = Headlines::of(ResourceKind::bucket).constFirst();
        const auto first = awaitTask(source()->list(project, KindQuery::request(headline, hour, 1)));
        const QString token = first.constFirst().value(QStringLiteral("nextPageToken")).toString();
        QVERIFY(!token.isEmpty());
        auto other = KindQuery::request(headline, pastWindow(hour, Comparison::dayBefore), 1);
        other.query.append({QStringLiteral("pageToken"), token});
        QVERIFY_THROWS_EXCEPTION(MonitoringError, awaitTask(source()->list(project, other)));
        auto same = KindQuery::request(headline, hour, 1);
        same.query.append({QStringLiteral("pageToken"), token});
        QCOMPARE(awaitTask(source()->list(project, same)).size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestOverviewQueries)
#include "tst_overviewqueries.moc"
