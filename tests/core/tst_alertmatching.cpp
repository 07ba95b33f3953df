#include "alerts/AlertMatching.h"

#include <QTest>

using namespace nbr;

Q_DECLARE_METATYPE(nbr::Resource)

namespace {

const QString project = QStringLiteral("shop");

Resource sql(const char *name, const QString &inProject = project)
{
    return Resource(ResourceKind::cloudSQL, inProject, QString::fromLatin1(name),
        inProject + u':' + QString::fromLatin1(name), {{QStringLiteral("engine"), QStringLiteral("postgresql")}});
}

// A project of every kind, as discovery lists it.
QList<Resource> discovered()
{
    return {
        Resource(ResourceKind::cloudRun, project, QStringLiteral("checkout")),
        Resource(ResourceKind::cloudRun, project, QStringLiteral("checkout-v2")),
        sql("orders"),
        Resource(ResourceKind::loadBalancer, project, QStringLiteral("shop-lb")),
        Resource(ResourceKind::instanceGroup, project, QStringLiteral("web")),
        Resource(ResourceKind::instanceGroup, project, QStringLiteral("web-api")),
        Resource(ResourceKind::bucket, project, QStringLiteral("images")),
        Resource(ResourceKind::api, project, QStringLiteral("pubsub.googleapis.com")),
    };
}

} // namespace

class TestAlertMatching : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void resource_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<Labels>("labels");
        QTest::addColumn<Labels>("metricLabels");
        QTest::addColumn<QList<Resource>>("resources");
        // The ID of the resource matched; empty: none.
        QTest::addColumn<QString>("matched");
        QTest::addColumn<QString>("name");

        const auto all = discovered();
        QTest::newRow("Cloud Run service")
            << "cloud_run_revision" << Labels{{"service_name", "checkout"}, {"revision_name", "checkout-0042"}}
            << Labels() << all << "shop/cloudRun/checkout"
            << "checkout";
        QTest::newRow("Cloud SQL database by its ID") << "cloudsql_database" << Labels{{"database_id", "shop:orders"}}
                                                      << Labels() << all << "shop/cloudSQL/orders"
                                                      << "orders";
        QTest::newRow("load balancer") << "https_lb_rule" << Labels{{"url_map_name", "shop-lb"}} << Labels() << all
                                       << "shop/loadBalancer/shop-lb"
                                       << "shop-lb";
        QTest::newRow("instance group") << "instance_group" << Labels{{"instance_group_name", "web"}} << Labels() << all
                                        << "shop/instanceGroup/web"
                                        << "web";
        QTest::newRow("bucket") << "gcs_bucket" << Labels{{"bucket_name", "images"}} << Labels() << all
                                << "shop/bucket/images"
                                << "images";
        QTest::newRow("consumed API") << "consumed_api" << Labels{{"service", "pubsub.googleapis.com"}} << Labels()
                                      << all << "shop/api/pubsub.googleapis.com"
                                      << "pubsub.googleapis.com";
        QTest::newRow("VM of an instance group, the closest group")
            << "gce_instance" << Labels{{"instance_id", "1"}} << Labels{{"instance_name", "web-api-x1z9"}} << all
            << "shop/instanceGroup/web-api"
            << "web-api-x1z9";
        QTest::newRow("VM of no group") << "gce_instance" << Labels{{"instance_id", "1"}}
                                        << Labels{{"instance_name", "webby"}} << all << ""
                                        << "webby";

        QTest::newRow("label missing") << "cloud_run_revision" << Labels{{"revision_name", "checkout-0042"}} << Labels()
                                       << all << ""
                                       << "cloud_run_revision";
        QTest::newRow("label empty") << "gcs_bucket" << Labels{{"bucket_name", ""}} << Labels() << all << ""
                                     << "gcs_bucket";
        QTest::newRow("VM without its name") << "gce_instance" << Labels{{"instance_id", "1"}} << Labels() << all << ""
                                             << "gce_instance";
        QTest::newRow("not discovered") << "gcs_bucket" << Labels{{"bucket_name", "logs"}} << Labels() << all << ""
                                        << "logs";
        QTest::newRow("a type no panel charts")
            << "k8s_container" << Labels{{"container_name", "checkout"}} << Labels() << all << ""
            << "k8s_container";
        QTest::newRow("the label's value names another kind")
            << "gcs_bucket" << Labels{{"bucket_name", "checkout"}} << Labels() << all << ""
            << "checkout";
        QTest::newRow("a database of another project")
            << "cloudsql_database" << Labels{{"database_id", "other:orders"}} << Labels() << all << ""
            << "orders";
        QTest::newRow("a prefix is no match")
            << "cloud_run_revision" << Labels{{"service_name", "check"}} << Labels() << all << ""
            << "check";

        // Two resources answer the same label: the first listed wins.
        QList<Resource> twice{Resource(ResourceKind::cloudRun, project, QStringLiteral("a"), QStringLiteral("same")),
            Resource(ResourceKind::cloudRun, project, QStringLiteral("b"), QStringLiteral("same"))};
        QTest::newRow("two matches") << "cloud_run_revision" << Labels{{"service_name", "same"}} << Labels() << twice
                                     << "shop/cloudRun/a"
                                     << "same";
        QTest::newRow("nothing discovered yet")
            << "cloud_run_revision" << Labels{{"service_name", "checkout"}} << Labels() << QList<Resource>() << ""
            << "checkout";
    }

    void resource()
    {
        QFETCH(QString, type);
        QFETCH(Labels, labels);
        QFETCH(Labels, metricLabels);
        QFETCH(QList<Resource>, resources);
        QFETCH(QString, matched);
        QFETCH(QString, name);
        const MonitoredResource monitored{type, labels};
        const auto found = AlertMatching::resource(monitored, metricLabels, resources);
        QCOMPARE(found ? found->id() : QString(), matched);
        QCOMPARE(AlertMatching::resourceName(monitored, metricLabels), name);
    }

    void target_data()
    {
        QTest::addColumn<QString>("watchedProject");
        QTest::addColumn<QString>("bucket");
        QTest::addColumn<QString>("selection");

        QTest::newRow("the project listed") << project << "images"
                                            << "shop/bucket/images";
        QTest::newRow("no project label") << ""
                                          << "images"
                                          << "shop/bucket/images";
        QTest::newRow("no match: the project") << project << "logs"
                                               << "shop";
        // A metrics scope lists the alerts of the projects it watches.
        QTest::newRow("another project of the workspace") << "shop-eu"
                                                          << "images"
                                                          << "shop-eu/bucket/images";
        QTest::newRow("another project, no match there") << "shop-eu"
                                                         << "logs"
                                                         << "shop-eu";
        QTest::newRow("a project outside the workspace") << "elsewhere"
                                                         << "images"
                                                         << "shop/bucket/images";
    }

    void target()
    {
        QFETCH(QString, watchedProject);
        QFETCH(QString, bucket);
        QFETCH(QString, selection);
        const QHash<QString, QList<Resource>> known{{project, discovered()},
            {QStringLiteral("shop-eu"),
                {Resource(ResourceKind::bucket, QStringLiteral("shop-eu"), QStringLiteral("images"))}}};
        Alert alert;
        alert.name = QStringLiteral("projects/shop/alerts/1");
        alert.project = project;
        alert.resource.type = QStringLiteral("gcs_bucket");
        alert.resource.labels.insert(QStringLiteral("bucket_name"), bucket);
        if (!watchedProject.isEmpty())
            alert.resource.labels.insert(QStringLiteral("project_id"), watchedProject);
        QCOMPARE(AlertMatching::target(alert, known).selectionID(), selection);
    }
};

QTEST_GUILESS_MAIN(TestAlertMatching)
#include "tst_alertmatching.moc"
