// The selection texts: which page each names, written back as it was, and what the window is
// titled while it shows.
#include "state/Destination.h"
#include "values/Resource.h"

#include <QTest>

using namespace nbr;

namespace {
using Kind = Destination::Kind;
}

Q_DECLARE_METATYPE(Destination::Kind)

class TestDestination : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parsesEveryText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("project");
        QTest::addColumn<QString>("resourceKind"); // raw value, empty for other pages
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");

        QTest::newRow("resource") << "shop-prod/cloudRun/checkout-api" << Kind::resource << "shop-prod"
                                  << "cloudRun"
                                  << "checkout-api"
                                  << "checkout-api — shop-prod";
        QTest::newRow("every kind: api") << "shop-prod/api/bigquery.googleapis.com" << Kind::resource << "shop-prod"
                                         << "api"
                                         << "bigquery.googleapis.com"
                                         << "bigquery.googleapis.com — shop-prod";
        QTest::newRow("a name with slashes") << "shop-prod/loadBalancer/fr/eu/main" << Kind::resource << "shop-prod"
                                             << "loadBalancer"
                                             << "fr/eu/main"
                                             << "fr/eu/main — shop-prod";
        QTest::newRow("a resource named health")
            << "shop-prod/bucket/health" << Kind::resource << "shop-prod"
            << "bucket"
            << "health"
            << "health — shop-prod";
        QTest::newRow("domain-scoped project") << "example.com:shop/cloudSQL/orders" << Kind::resource
                                               << "example.com:shop"
                                               << "cloudSQL"
                                               << "orders"
                                               << "orders — example.com:shop";
        QTest::newRow("project") << "shop-prod" << Kind::project << "shop-prod" << ""
                                 << ""
                                 << "shop-prod";
        QTest::newRow("health") << "shop-prod/health" << Kind::health << "shop-prod" << ""
                                << ""
                                << "Service health — shop-prod";
        QTest::newRow("all projects") << "@all" << Kind::allProjects << ""
                                      << ""
                                      << ""
                                      << "All projects";
        QTest::newRow("alerts") << "@alerts" << Kind::alerts << ""
                                << ""
                                << ""
                                << "Alerts";
    }

    void parsesEveryText()
    {
        QFETCH(QString, text);
        QFETCH(Kind, kind);
        QFETCH(QString, project);
        QFETCH(QString, resourceKind);
        QFETCH(QString, name);
        QFETCH(QString, title);
        const auto parsed = Destination::parse(text);
        QVERIFY(parsed);
        QCOMPARE(parsed->kind(), kind);
        QCOMPARE(parsed->project(), project);
        QCOMPARE(parsed->resourceKind() ? rawValue(*parsed->resourceKind()) : QString(), resourceKind);
        QCOMPARE(parsed->name(), name);
        QCOMPARE(parsed->text(), text);
        QCOMPARE(parsed->title(), title);
        QCOMPARE(Destination::windowTitle(parsed), title + QStringLiteral(" — Nimbrel"));
    }

    // Anything else names nothing: the window then shows nothing in particular.
    void refusesOtherTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("unknown page") << "@everything";
        QTest::newRow("page with a tail") << "@alerts/shop-prod";
        QTest::newRow("page in another case") << "@Alerts";
        QTest::newRow("no project") << "/cloudRun/api";
        QTest::newRow("project and slash") << "shop-prod/";
        QTest::newRow("unknown part") << "shop-prod/overview";
        QTest::newRow("health with a tail") << "shop-prod/health/";
        QTest::newRow("unknown kind") << "shop-prod/mainframe/x";
        QTest::newRow("kind in another case") << "shop-prod/CloudRun/x";
        QTest::newRow("no name") << "shop-prod/cloudRun/";
        QTest::newRow("no kind") << "shop-prod//x";
    }

    void refusesOtherTexts()
    {
        QFETCH(QString, text);
        QCOMPARE(Destination::parse(text), std::nullopt);
    }

    // A resource's destination writes the resource's own ID.
    void resourceTextIsItsID()
    {
        const Resource resource(ResourceKind::cloudSQL, QStringLiteral("shop-prod"), QStringLiteral("orders"),
            QStringLiteral("shop-prod:orders"));
        QCOMPARE(Destination::resource(resource).text(), resource.id());
        QCOMPARE(Destination::parse(resource.id()), Destination::resource(resource));
        QVERIFY(Destination::project(QStringLiteral("a")) != Destination::health(QStringLiteral("a")));
        QCOMPARE(Destination::windowTitle(std::nullopt), QStringLiteral("Nimbrel"));
    }
};

QTEST_GUILESS_MAIN(TestDestination)
#include "tst_destination.moc"
