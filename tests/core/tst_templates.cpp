#include "templates/Templates.h"
#include "values/Error.h"

#include <QJsonDocument>
#include <QSet>
#include <QTest>

using namespace nbr;

namespace {
Resource resourceOf(ResourceKind kind, Labels labels = {})
{
    return Resource(kind, QStringLiteral("shop-prod"), QStringLiteral("thing"), std::nullopt, std::move(labels));
}

Resource database(const char *engine)
{
    Labels labels;
    if (engine)
        labels.insert(QStringLiteral("engine"), QString::fromLatin1(engine));
    return resourceOf(ResourceKind::cloudSQL, labels);
}

QStringList idsOf(const QList<PanelTemplate> &panels)
{
    QStringList ids;
    for (const auto &panel : panels)
        ids.append(panel.id);
    return ids;
}

const QList<Resource> &everyKindOfResource()
{
    static const QList<Resource> list{resourceOf(ResourceKind::cloudRun), database("postgresql"), database("mysql"),
        resourceOf(ResourceKind::loadBalancer), resourceOf(ResourceKind::instanceGroup),
        resourceOf(ResourceKind::bucket), resourceOf(ResourceKind::api)};
    return list;
}
} // namespace

Q_DECLARE_METATYPE(nbr::Resource)

class TestTemplates : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void panelIDs_data()
    {
        QTest::addColumn<Resource>("resource");
        QTest::addColumn<QStringList>("ids");
        const QStringList postgres{"pg.transactions", "pg.connections", "sql.cpu", "sql.memory", "sql.disk"};
        QTest::newRow("cloud run") << resourceOf(ResourceKind::cloudRun)
                                   << QStringList{"run.requests", "run.errors5xx", "run.latency", "run.instances",
                                          "run.cpu", "run.memory"};
        QTest::newRow("postgres") << database("postgresql") << postgres;
        QTest::newRow("database without engine") << database(nullptr) << postgres;
        QTest::newRow("MySQL in capitals is not mysql") << database("MySQL") << postgres;
        QTest::newRow("mysql") << database("mysql")
                               << QStringList{"my.queries", "my.connections", "sql.cpu", "sql.memory", "sql.disk"};
        QTest::newRow("load balancer") << resourceOf(ResourceKind::loadBalancer)
                                       << QStringList{"lb.requests", "lb.errors5xx", "lb.latency"};
        QTest::newRow("instance group") << resourceOf(ResourceKind::instanceGroup) << QStringList{"ig.size", "ig.cpu"};
        QTest::newRow("bucket") << resourceOf(ResourceKind::bucket)
                                << QStringList{"gcs.requests", "gcs.egress", "gcs.size"};
        QTest::newRow("api") << resourceOf(ResourceKind::api) << QStringList{"api.calls", "api.errors", "api.latency"};
    }

    void panelIDs()
    {
        QFETCH(Resource, resource);
        QFETCH(QStringList, ids);
        QCOMPARE(idsOf(Templates::panels(resource)), ids);
    }

    // Every series row of the catalogue, as
    // panel | title | unit | series | metric | resource type | match | filter | aligner | reducer | scale | zeros
    //       | base | swing | noise | incident | integer | cap
    void catalogue_data()
    {
        QTest::addColumn<Resource>("resource");
        QTest::addColumn<QString>("row");
        const auto run = resourceOf(ResourceKind::cloudRun);
        const auto pg = database("postgresql");
        const auto my = database("mysql");
        const auto lb = resourceOf(ResourceKind::loadBalancer);
        const auto ig = resourceOf(ResourceKind::instanceGroup);
        const auto gcs = resourceOf(ResourceKind::bucket);
        const auto api = resourceOf(ResourceKind::api);
        const auto add = [](const Resource &r, const char *row) { QTest::newRow(row) << r << QString::fromUtf8(row); };
        add(run,
            "run.requests|Requests|perSecond|Requests|run.googleapis.com/"
            "request_count|cloud_run_revision|service_name||ALIGN_RATE|REDUCE_SUM|1|0|42|0.6|0.08|1.1|0|");
        add(run,
            R"(run.errors5xx|Server errors (5xx)|perSecond|5xx|run.googleapis.com/request_count|cloud_run_revision|service_name|metric.labels.response_code_class = "5xx"|ALIGN_RATE|REDUCE_SUM|1|1|0.04|0.3|0.5|8|0|)");
        add(run,
            "run.latency|Latency|milliseconds|p95|run.googleapis.com/"
            "request_latencies|cloud_run_revision|service_name||ALIGN_DELTA|REDUCE_PERCENTILE_95|1|0|310|0.2|0.1|3.8|"
            "0|");
        add(run,
            "run.latency|Latency|milliseconds|p50|run.googleapis.com/"
            "request_latencies|cloud_run_revision|service_name||ALIGN_DELTA|REDUCE_PERCENTILE_50|1|0|95|0.15|0.06|2.2|"
            "0|");
        add(run,
            "run.instances|Instances|count|Instances|run.googleapis.com/container/"
            "instance_count|cloud_run_revision|service_name||ALIGN_MAX|REDUCE_SUM|1|0|6|0.6|0.15|1.6|1|");
        add(run,
            "run.cpu|CPU|percent|p95|run.googleapis.com/container/cpu/"
            "utilizations|cloud_run_revision|service_name||ALIGN_DELTA|REDUCE_PERCENTILE_95|100|0|38|0.4|0.1|1.9|0|"
            "100");
        add(run,
            "run.memory|Memory|percent|p95|run.googleapis.com/container/memory/"
            "utilizations|cloud_run_revision|service_name||ALIGN_DELTA|REDUCE_PERCENTILE_95|100|0|52|0.08|0.03|1|0|"
            "100");
        add(pg,
            R"(pg.transactions|Transactions|perSecond|Transactions|cloudsql.googleapis.com/database/postgresql/transaction_count|cloudsql_database|database_id|metric.labels.database != "cloudsqladmin"|ALIGN_RATE|REDUCE_SUM|1|0|380|0.55|0.08|1.15|0|)");
        add(pg,
            R"(pg.connections|Connections|count|Connections|cloudsql.googleapis.com/database/postgresql/num_backends|cloudsql_database|database_id|metric.labels.database != "cloudsqladmin"|ALIGN_MEAN|REDUCE_SUM|1|0|48|0.4|0.06|1.9|1|)");
        add(my,
            "my.queries|Queries|perSecond|Queries|cloudsql.googleapis.com/database/mysql/"
            "queries|cloudsql_database|database_id||ALIGN_RATE|REDUCE_SUM|1|0|240|0.55|0.08|1.1|0|");
        add(my,
            "my.connections|Connections|count|Connections|cloudsql.googleapis.com/database/network/"
            "connections|cloudsql_database|database_id||ALIGN_MEAN|REDUCE_SUM|1|0|31|0.4|0.06|1|1|");
        add(my,
            "sql.cpu|CPU|percent|CPU|cloudsql.googleapis.com/database/cpu/"
            "utilization|cloudsql_database|database_id||ALIGN_MEAN|REDUCE_MAX|100|0|28|0.45|0.08|1.35|0|");
        add(pg,
            "sql.memory|Memory|percent|Memory|cloudsql.googleapis.com/database/memory/"
            "utilization|cloudsql_database|database_id||ALIGN_MEAN|REDUCE_MAX|100|0|61|0.05|0.02|1|0|100");
        add(pg,
            "sql.disk|Disk "
            "used|percent|Disk|cloudsql.googleapis.com/database/disk/"
            "utilization|cloudsql_database|database_id||ALIGN_MEAN|REDUCE_MAX|100|0|47|0|0.005|1|0|100");
        add(lb,
            "lb.requests|Requests|perSecond|Requests|loadbalancing.googleapis.com/https/"
            "request_count|https_lb_rule|url_map_name||ALIGN_RATE|REDUCE_SUM|1|0|120|0.6|0.08|1.05|0|");
        add(lb,
            "lb.errors5xx|Server errors "
            "(5xx)|perSecond|5xx|loadbalancing.googleapis.com/https/"
            "request_count|https_lb_rule|url_map_name|metric.labels.response_code_class = "
            "500|ALIGN_RATE|REDUCE_SUM|1|1|0.08|0.3|0.5|4|0|");
        add(lb,
            "lb.latency|Latency "
            "(p95)|milliseconds|p95|loadbalancing.googleapis.com/https/"
            "total_latencies|https_lb_rule|url_map_name||ALIGN_DELTA|REDUCE_PERCENTILE_95|1|0|360|0.2|0.1|3.2|0|");
        add(ig,
            "ig.size|Group "
            "size|count|VMs|compute.googleapis.com/instance_group/"
            "size|instance_group|instance_group_name||ALIGN_MEAN|REDUCE_SUM|1|0|4|0.5|0.05|1|1|");
        add(ig,
            "ig.cpu|CPU|percent|Average|compute.googleapis.com/instance/cpu/"
            "utilization|gce_instance|*prefix||ALIGN_MEAN|REDUCE_MEAN|100|0|41|0.4|0.05|1|0|100");
        add(gcs,
            "gcs.requests|Requests|perSecond|Requests|storage.googleapis.com/api/"
            "request_count|gcs_bucket|bucket_name||ALIGN_RATE|REDUCE_SUM|1|0|9|0.6|0.1|1|0|");
        add(gcs,
            "gcs.egress|Data "
            "sent|bytesPerSecond|Sent|storage.googleapis.com/network/"
            "sent_bytes_count|gcs_bucket|bucket_name||ALIGN_RATE|REDUCE_SUM|1|0|1100000|0.6|0.08|1|0|");
        add(gcs,
            "gcs.size|Stored "
            "size|bytes|Size|storage.googleapis.com/storage/v2/"
            "total_bytes|gcs_bucket|bucket_name||ALIGN_MEAN|REDUCE_SUM|1|0|48000000000|0|0.001|1|0|");
        add(api,
            "api.calls|Calls|perSecond|Calls|serviceruntime.googleapis.com/api/"
            "request_count|consumed_api|service||ALIGN_RATE|REDUCE_SUM|1|0|15|0.5|0.08|1|0|");
        add(api,
            R"(api.errors|Errors|perSecond|4xx|serviceruntime.googleapis.com/api/request_count|consumed_api|service|metric.labels.response_code_class = "4xx"|ALIGN_RATE|REDUCE_SUM|1|1|0.1|0.3|0.5|1|0|)");
        add(api,
            R"(api.errors|Errors|perSecond|5xx|serviceruntime.googleapis.com/api/request_count|consumed_api|service|metric.labels.response_code_class = "5xx"|ALIGN_RATE|REDUCE_SUM|1|1|0.01|0.3|1|1|0|)");
        add(api,
            "api.latency|Latency "
            "(p95)|milliseconds|p95|serviceruntime.googleapis.com/api/"
            "request_latencies|consumed_api|service||ALIGN_DELTA|REDUCE_PERCENTILE_95|1000|0|140|0.15|0.1|1|0|");
    }

    void catalogue()
    {
        QFETCH(Resource, resource);
        QFETCH(QString, row);
        const auto f = row.split(u'|');
        QCOMPARE(f.size(), 18);
        const auto panel = Templates::panel(f[0], resource);
        QVERIFY(panel);
        QCOMPARE(panel->title, f[1]);
        QCOMPARE(rawValue(panel->unit), f[2]);
        const auto it = std::find_if(
            panel->series.cbegin(), panel->series.cend(), [&](const SeriesQuery &s) { return s.name == f[3]; });
        QVERIFY2(it != panel->series.cend(), qPrintable(f[3]));
        const auto &q = it->query;
        QCOMPARE(q.metricType, f[4]);
        QCOMPARE(q.resourceType, f[5]);
        if (f[6] == u"*prefix")
            QCOMPARE(q.match, ResourceMatch::instanceNamePrefix());
        else
            QCOMPARE(q.match, ResourceMatch::resourceLabel(f[6]));
        QCOMPARE(q.extraFilter.value_or(QString()), f[7]);
        QCOMPARE(q.extraFilter.has_value(), !f[7].isEmpty());
        QCOMPARE(rawValue(q.aligner), f[8]);
        QVERIFY(q.reducer);
        QCOMPARE(rawValue(*q.reducer), f[9]);
        QCOMPARE(q.groupBy, std::nullopt);
        QCOMPARE(q.scale, f[10].toDouble());
        QCOMPARE(q.emptyMeansZero, f[11] == u"1");
        const auto &d = it->demo;
        QCOMPARE(d.base, f[12].toDouble());
        QCOMPARE(d.swing, f[13].toDouble());
        QCOMPARE(d.noise, f[14].toDouble());
        QCOMPARE(d.incident, f[15].toDouble());
        QCOMPARE(d.integer, f[16] == u"1");
        QCOMPARE(d.cap.has_value(), !f[17].isEmpty());
        if (d.cap)
            QCOMPARE(*d.cap, f[17].toDouble());
        QCOMPARE(d.groups, std::nullopt);
    }

    void seriesOrderAndNotes()
    {
        const auto api = resourceOf(ResourceKind::api);
        const auto errors = Templates::panel(u"api.errors", api);
        QCOMPARE(errors->series.size(), 2);
        QCOMPARE(errors->series[0].name, QStringLiteral("4xx"));
        QCOMPARE(errors->series[1].name, QStringLiteral("5xx"));
        const auto latency = Templates::panel(u"run.latency", resourceOf(ResourceKind::cloudRun));
        QCOMPARE(latency->series[0].name, QStringLiteral("p95"));
        QCOMPARE(latency->series[1].name, QStringLiteral("p50"));

        const auto bucket = resourceOf(ResourceKind::bucket);
        QCOMPARE(Templates::panel(u"gcs.size", bucket)->noDataNote,
            QStringLiteral("Google measures bucket size once a day, so a new bucket shows here within a day."));
        QCOMPARE(Templates::panel(u"gcs.requests", bucket)->noDataNote, std::nullopt);
        QCOMPARE(Templates::panel(u"gcs.egress", bucket)->noDataNote, std::nullopt);
        for (const auto &resource : everyKindOfResource()) {
            for (const auto &panel : Templates::panels(resource)) {
                if (panel.id != u"gcs.size")
                    QVERIFY2(!panel.noDataNote, qPrintable(panel.id));
            }
        }
    }

    void uniqueIDsAndSeriesNames()
    {
        for (const auto &resource : everyKindOfResource()) {
            const auto ids = idsOf(Templates::panels(resource));
            QCOMPARE(QSet<QString>(ids.cbegin(), ids.cend()).size(), ids.size());
            for (const auto &panel : Templates::panels(resource)) {
                QVERIFY(!panel.series.isEmpty());
                QSet<QString> names;
                for (const auto &series : panel.series)
                    names.insert(series.name);
                QCOMPARE(names.size(), panel.series.size());
            }
        }
    }

    void lookups()
    {
        QVERIFY(Templates::panel(u"sql.cpu", database("postgresql")));
        QVERIFY(Templates::panel(u"sql.cpu", database("mysql")));
        QVERIFY(!Templates::panel(u"pg.transactions", database("mysql")));
        QVERIFY(!Templates::panel(u"run.requests", database("postgresql")));
        QVERIFY(!Templates::panel(u"", resourceOf(ResourceKind::cloudRun)));
        // Built once and shared.
        QCOMPARE(&Templates::panels(resourceOf(ResourceKind::bucket)), &Templates::bucket());
    }

    void matchJson()
    {
        const auto label = ResourceMatch::resourceLabel(QStringLiteral("service_name"));
        QCOMPARE(QJsonDocument(label.toJson()).toJson(QJsonDocument::Compact),
            QByteArray(R"({"resourceLabel":{"_0":"service_name"}})"));
        QCOMPARE(ResourceMatch::fromJson(label.toJson()), label);
        const auto prefix = ResourceMatch::instanceNamePrefix();
        QCOMPARE(
            QJsonDocument(prefix.toJson()).toJson(QJsonDocument::Compact), QByteArray(R"({"instanceNamePrefix":{}})"));
        QCOMPARE(ResourceMatch::fromJson(prefix.toJson()), prefix);
    }

    void badMatchJson_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("no case") << QByteArray("{}");
        QTest::newRow("two cases") << QByteArray(R"({"instanceNamePrefix":{},"resourceLabel":{"_0":"x"}})");
        QTest::newRow("unknown case") << QByteArray(R"({"label":{"_0":"x"}})");
        QTest::newRow("payload missing") << QByteArray(R"({"resourceLabel":{}})");
    }

    void badMatchJson()
    {
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(DecodingError, ResourceMatch::fromJson(QJsonDocument::fromJson(json).object()));
    }

    void queryJsonLeavesOutAbsentMembers()
    {
        MetricQuery query;
        query.metricType = QStringLiteral("x.googleapis.com/y");
        query.resourceType = QStringLiteral("z");
        query.match = ResourceMatch::resourceLabel(QStringLiteral("service"));
        const auto json = query.toJson();
        QVERIFY(!json.contains(u"reducer"));
        QVERIFY(!json.contains(u"groupBy"));
        QVERIFY(!json.contains(u"extraFilter"));
        QCOMPARE(MetricQuery::fromJson(json), query);

        auto withNulls = json;
        withNulls.insert(QStringLiteral("reducer"), QJsonValue::Null);
        QCOMPARE(MetricQuery::fromJson(withNulls), query);
        auto badAligner = json;
        badAligner.insert(QStringLiteral("aligner"), QStringLiteral("ALIGN_MEDIAN"));
        QVERIFY_THROWS_EXCEPTION(DecodingError, MetricQuery::fromJson(badAligner));
        auto missing = json;
        missing.remove(QStringLiteral("scale"));
        QVERIFY_THROWS_EXCEPTION(DecodingError, MetricQuery::fromJson(missing));
    }

    void everyPanelRoundTrips()
    {
        for (const auto &resource : everyKindOfResource()) {
            for (const auto &panel : Templates::panels(resource)) {
                const auto bytes = QJsonDocument(panel.toJson()).toJson();
                const auto back = PanelTemplate::fromJson(QJsonDocument::fromJson(bytes).object());
                QCOMPARE(back, panel);
                QCOMPARE(qHash(back), qHash(panel));
            }
        }
        // Groups and a grouping query, which the catalogue never uses, round-trip too.
        auto grouped = Templates::api().constFirst();
        grouped.series[0].demo.groups = QList<QString>{QStringLiteral("a"), QStringLiteral("b")};
        grouped.series[0].query.groupBy = QStringLiteral("metric.labels.method");
        QCOMPARE(PanelTemplate::fromJson(grouped.toJson()), grouped);
    }

    void profilesTakePartInEquality()
    {
        const auto original = Templates::cloudRun().constFirst();
        auto changed = original;
        changed.series[0].demo.noise += 0.01;
        QVERIFY(changed != original);
        QVERIFY(qHash(changed) != qHash(original));
        changed = original;
        changed.series[0].demo.cap = 0.0;
        QVERIFY(changed != original);
    }
};

QTEST_GUILESS_MAIN(TestTemplates)
#include "tst_templates.moc"
