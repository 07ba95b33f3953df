#include "AwaitTask.h"
#include "FakeGoogle.h"
#include "sources/GoogleMonitoringSource.h"
#include "sources/MonitoringError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QTest>

using namespace nbr;
using nbr::test::awaitTask;
using nbr::test::FakeGoogle;
using nbr::test::FakeResponse;
using nbr::test::RecordedRequest;

namespace {
// A headers-only answer: one time series per label value.
FakeResponse seriesWithLabel(const QString &label, const QStringList &values)
{
    QJsonArray series;
    for (const auto &value : values)
        series.append(QJsonObject{
            {QStringLiteral("resource"), QJsonObject{{QStringLiteral("labels"), QJsonObject{{label, value}}}}}});
    return FakeResponse::json({{QStringLiteral("timeSeries"), series}});
}

QString metricOf(const RecordedRequest &request)
{
    const auto filter = request.queryValue("filter");
    const auto start = filter.indexOf(u'"') + 1;
    return filter.mid(start, filter.indexOf(u'"', start) - start);
}

QStringList idsOf(const QList<Resource> &resources)
{
    QStringList ids;
    for (const auto &resource : resources)
        ids.append(resource.id());
    return ids;
}
} // namespace

class TestDiscovery : public QObject
{
    Q_OBJECT

    QNetworkAccessManager m_session;
    std::unique_ptr<FakeGoogle> m_google;

    QList<Resource> discover(const QString &project = QStringLiteral("shop-prod"))
    {
        auto tokens = []() -> QCoro::Task<QString> { co_return QStringLiteral("token"); };
        auto source = std::make_shared<GoogleMonitoringSource>(tokens, std::nullopt, &m_session, m_google->url(),
            [] { return QDateTime(QDate(2024, 5, 1), QTime(12, 0, 30), Qt::UTC); });
        return awaitTask(source->discover(project));
    }

private Q_SLOTS:
    void init() { m_google = std::make_unique<FakeGoogle>(); }

    void probesInOrderHeadersOnly()
    {
        m_google->setHandler([](const RecordedRequest &) { return FakeResponse::json({}); });
        QVERIFY(discover().isEmpty());
        const auto &requests = m_google->requests();
        QCOMPARE(requests.size(), 8);
        const QStringList filters{
            R"(metric.type = "run.googleapis.com/container/instance_count" AND resource.type = "cloud_run_revision")",
            R"(metric.type = "cloudsql.googleapis.com/database/postgresql/num_backends")",
            R"(metric.type = "cloudsql.googleapis.com/database/mysql/queries")",
            R"(metric.type = "loadbalancing.googleapis.com/https/request_count")",
            R"(metric.type = "compute.googleapis.com/instance_group/size")",
            R"(metric.type = "storage.googleapis.com/storage/v2/total_bytes")",
            R"(metric.type = "storage.googleapis.com/api/request_count")",
            R"(metric.type = "serviceruntime.googleapis.com/api/request_count" AND resource.type = "consumed_api")",
        };
        for (int i = 0; i < 8; ++i) {
            QCOMPARE(requests[i].queryValue("filter"), filters[i]);
            QCOMPARE(
                requests[i].queryNames(), (QByteArrayList{"filter", "interval.startTime", "interval.endTime", "view"}));
            QCOMPARE(requests[i].queryValue("view"), QStringLiteral("HEADERS"));
            QCOMPARE(requests[i].queryValue("interval.startTime"), QStringLiteral("2024-04-30T12:00:30Z"));
            QCOMPARE(requests[i].queryValue("interval.endTime"), QStringLiteral("2024-05-01T12:00:30Z"));
        }
    }

    void resourcesSortedAndDeduplicated()
    {
        m_google->setHandler([](const RecordedRequest &request) {
            const auto metric = metricOf(request);
            if (metric == u"run.googleapis.com/container/instance_count")
                return seriesWithLabel(QStringLiteral("service_name"), {"web", "checkout", "web", ""});
            if (metric == u"cloudsql.googleapis.com/database/postgresql/num_backends")
                return seriesWithLabel(QStringLiteral("database_id"), {"shop-prod:orders", "standalone"});
            if (metric == u"cloudsql.googleapis.com/database/mysql/queries")
                return seriesWithLabel(QStringLiteral("database_id"), {"shop-prod:inventory"});
            if (metric == u"storage.googleapis.com/storage/v2/total_bytes")
                return seriesWithLabel(QStringLiteral("bucket_name"), {"images", "backups"});
            if (metric == u"storage.googleapis.com/api/request_count")
                return seriesWithLabel(QStringLiteral("bucket_name"), {"images"});
            if (metric == u"serviceruntime.googleapis.com/api/request_count")
                return seriesWithLabel(QStringLiteral("service"), {"pubsub.googleapis.com"});
            if (metric == u"compute.googleapis.com/instance_group/size")
                return seriesWithLabel(QStringLiteral("other_label"), {"ignored"});
            return FakeResponse::json({});
        });
        const auto resources = discover();
        QCOMPARE(idsOf(resources),
            (QStringList{
                "shop-prod/api/pubsub.googleapis.com",
                "shop-prod/bucket/backups",
                "shop-prod/bucket/images",
                "shop-prod/cloudRun/checkout",
                "shop-prod/cloudRun/web",
                "shop-prod/cloudSQL/inventory",
                "shop-prod/cloudSQL/orders",
                "shop-prod/cloudSQL/standalone",
            }));
        const auto &inventory = resources[5];
        QCOMPARE(inventory.matchValue, QStringLiteral("shop-prod:inventory"));
        QCOMPARE(inventory.labels.value(QStringLiteral("engine")), QStringLiteral("mysql"));
        QCOMPARE(resources[6].matchValue, QStringLiteral("shop-prod:orders"));
        QCOMPARE(resources[6].labels.value(QStringLiteral("engine")), QStringLiteral("postgresql"));
        QCOMPARE(resources[7].matchValue, QStringLiteral("standalone"));
        QVERIFY(resources[3].labels.isEmpty());
        QCOMPARE(resources[3].matchValue, QStringLiteral("checkout"));
    }

    // The same text order as every other list: code points of the composed text.
    void namesSortByCodePoint()
    {
        const QString emoji = QString::fromUcs4(U"\U0001F642"), privateUse(QChar(0xE000));
        const QString decomposed = QString::fromUcs4(U"e\u0301x");
        m_google->setHandler([&](const RecordedRequest &request) {
            if (metricOf(request) == u"run.googleapis.com/container/instance_count")
                return seriesWithLabel(QStringLiteral("service_name"), {emoji, privateUse, decomposed, "f"});
            return FakeResponse::json({});
        });
        QStringList names;
        for (const auto &resource : discover())
            names.append(resource.name);
        QCOMPARE(names, (QStringList{"f", decomposed, privateUse, emoji}));
    }

    void probePagesLimitedToThree()
    {
        int served = 0;
        m_google->setHandler([&](const RecordedRequest &request) {
            if (metricOf(request) != u"run.googleapis.com/container/instance_count")
                return FakeResponse::json({});
            auto response = seriesWithLabel(QStringLiteral("service_name"), {QStringLiteral("svc%1").arg(++served)});
            auto object = QJsonDocument::fromJson(response.body).object();
            object.insert(QStringLiteral("nextPageToken"), QStringLiteral("more%1").arg(served));
            return FakeResponse::json(object);
        });
        QCOMPARE(discover().size(), 3);
        QCOMPARE(m_google->requests().size(), 3 + 7);
    }

    void failingProbesAreTolerated()
    {
        m_google->setHandler([](const RecordedRequest &request) {
            if (metricOf(request) == u"run.googleapis.com/container/instance_count")
                return FakeResponse::googleError(403, QStringLiteral("Cloud Run metrics denied"));
            if (metricOf(request) == u"compute.googleapis.com/instance_group/size")
                return seriesWithLabel(QStringLiteral("instance_group_name"), {"batch"});
            return FakeResponse::html(502, "<html>bad gateway</html>");
        });
        QCOMPARE(idsOf(discover()), QStringList{"shop-prod/instanceGroup/batch"});
    }

    void emptyAnswersAreSuccess()
    {
        m_google->setHandler([](const RecordedRequest &request) {
            if (metricOf(request) == u"run.googleapis.com/container/instance_count")
                return FakeResponse::googleError(500, QStringLiteral("internal"));
            return FakeResponse::json({});
        });
        QVERIFY(discover().isEmpty());
    }

    void allProbesFailingThrowsTheFirstError()
    {
        int probe = 0;
        m_google->setHandler([&](const RecordedRequest &) {
            ++probe;
            return probe == 1 ? FakeResponse::googleError(403, QStringLiteral("first probe refused"))
                              : FakeResponse::googleError(500, QStringLiteral("later failure"));
        });
        try {
            discover();
            QFAIL("no error");
        } catch (const MonitoringError &error) {
            QCOMPARE(error.status(), 403);
            QCOMPARE(error.message(), QStringLiteral("first probe refused"));
        }
        QCOMPARE(probe, 8);
    }
};

QTEST_GUILESS_MAIN(TestDiscovery)
#include "tst_discovery.moc"
