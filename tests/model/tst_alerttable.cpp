// The alert list's rows as a table (what the list view draws and a screen reader reads), and the
// range every chart zooms to for an alert.
#include "AlertsFixture.h"
#include "alerts/AlertMutes.h"
#include "alerts/AlertTable.h"
#include "alerts/AlertZoom.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

Q_DECLARE_METATYPE(nbr::AlertRow)
Q_DECLARE_METATYPE(std::optional<nbr::TimeWindow>)

using namespace nbr;
using namespace nbr::test;

namespace {

QStringList names(const AlertTable &table)
{
    QStringList result;
    for (int row = 0; row < table.rowCount(); ++row)
        result.append(table.index(row, 0).data(AlertTable::AlertNameRole).toString().section(u'/', -1));
    return result;
}

AlertRow row(Alert::State state, std::optional<QDateTime> open, std::optional<QDateTime> close)
{
    AlertRow row;
    row.alert.name = QStringLiteral("projects/shop/alerts/a");
    row.alert.state = state;
    row.alert.openTime = std::move(open);
    row.alert.closeTime = std::move(close);
    return row;
}

} // namespace

class TestAlertTable : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void rowsSayWhatIsFiring()
    {
        AlertsFixture rig;
        rig.alerting.open("shop", "a", rig.run("checkout"), rig.latency, rig.now.addSecs(-3 * 3600 - 300), "p1",
            "Checkout is slow", "CRITICAL");
        rig.alerting.setPolicies("shop",
            {FakeAlerting::policy("shop", "p1", "Checkout is slow", "CRITICAL", "Roll back.",
                {{{"displayName", "p95 above 1 s"},
                    {"conditionThreshold",
                        QJsonObject{{"filter", R"(metric.type = "run.googleapis.com/request_latencies")"}}}}})});
        auto model = rig.makeModel();
        AlertMutes mutes(nullptr, rig.clock());
        model->setMutes(&mutes);
        model->setProjects({"shop"});
        model->setResources({{"shop", {Resource(ResourceKind::cloudRun, "shop", "checkout")}}});
        AlertTable table(model.get());
        QAbstractItemModelTester tester(&table, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model->start();
        QVERIFY(rig.settle(*model));

        QCOMPARE(table.rowCount(), 1);
        QStringList cells;
        for (int column = 0; column < AlertTable::columns; ++column)
            cells.append(table.index(0, column).data().toString());
        QCOMPARE(
            cells, (QStringList{"Critical", "Checkout is slow", "checkout", "shop", "3 h 5 min", "p95 above 1 s"}));
        QCOMPARE(table.index(0, 0).data(Qt::AccessibleTextRole).toString(),
            QStringLiteral("Critical alert Checkout is slow on checkout in shop, open for 3 h 5 min, condition p95 "
                           "above 1 s"));

        // A mute is said to screen readers and marked for the view to dim.
        QSignalSpy changed(&table, &QAbstractItemModel::dataChanged);
        mutes.mute("projects/shop/alertPolicies/p1", "shop", AlertMutes::Length::hour);
        QVERIFY(!changed.isEmpty());
        QVERIFY(table.index(0, 0).data(AlertTable::MutedRole).toBool());
        QVERIFY(table.index(0, 0).data(Qt::AccessibleTextRole).toString().endsWith(QStringLiteral(", muted")));

        // "Open for" moves on as the clock does.
        rig.now = rig.now.addSecs(3600);
        table.refresh();
        QCOMPARE(table.index(0, AlertTable::OpenForColumn).data().toString(), QStringLiteral("4 h 5 min"));
    }

    // Alerts that come and go are inserted and removed where they belong: the rows that stay keep
    // their place, so the view keeps its current row.
    void rowsStayAsAlertsComeAndGo()
    {
        AlertsFixture rig;
        rig.alerting.open("shop", "old", rig.run("checkout"), rig.latency, rig.now.addSecs(-7200));
        rig.alerting.open("shop", "mid", rig.run("checkout"), rig.latency, rig.now.addSecs(-3600));
        auto model = rig.makeModel();
        model->setProjects({"shop"});
        AlertTable table(model.get());
        QAbstractItemModelTester tester(&table, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model->start();
        QVERIFY(rig.settle(*model));
        QCOMPARE(names(table), (QStringList{"mid", "old"}));
        const QPersistentModelIndex mid = table.index(0, 0);

        QSignalSpy reset(&table, &QAbstractItemModel::modelReset);
        QSignalSpy inserted(&table, &QAbstractItemModel::rowsInserted);
        rig.alerting.open("shop", "new", rig.run("checkout"), rig.latency, rig.now.addSecs(30));
        rig.alerting.close("projects/shop/alerts/old", rig.now.addSecs(30));
        QVERIFY(rig.minuteLater(*model));
        QCOMPARE(names(table), (QStringList{"new", "mid"}));
        QCOMPARE(reset.size(), 0);
        QCOMPARE(inserted.size(), 1);
        QVERIFY(mid.isValid());
        QCOMPARE(mid.row(), 1);

        // A filter takes rows away and gives them back in order.
        table.setFilter(QStringLiteral("nothing-matches"));
        QCOMPARE(table.rowCount(), 0);
        table.setFilter(QString());
        QCOMPARE(names(table), (QStringList{"new", "mid"}));
        QCOMPARE(reset.size(), 0);
    }

    void filterNarrows_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("everything") << "" << QStringList{"b", "c", "a"};
        QTest::newRow("severity") << "warning" << QStringList{"b"};
        QTest::newRow("project") << "BLOG" << QStringList{"c"};
        QTest::newRow("resource") << "checkout" << QStringList{"a"};
        QTest::newRow("every word") << "slow blog" << QStringList{"c"};
        QTest::newRow("no match") << "slow images" << QStringList{};
    }

    void filterNarrows()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, shown);
        AlertsFixture rig;
        rig.alerting.open("shop", "a", rig.run("checkout"), rig.latency, rig.now.addSecs(-3600), "p1", "Slow checkout");
        rig.alerting.open("shop", "b", FakeAlerting::resource("gcs_bucket", {{"bucket_name", "images"}}),
            "storage.googleapis.com/api/request_count", rig.now.addSecs(-60), "p2", "Bucket errors", "WARNING");
        rig.alerting.open("blog", "c", rig.run("web"), rig.latency, rig.now.addSecs(-600), "p9", "Blog slow", "ERROR");
        auto model = rig.makeModel();
        model->setProjects({"shop", "blog"});
        AlertTable table(model.get());
        model->start();
        QVERIFY(rig.settle(*model));
        table.setFilter(filter);
        QCOMPARE(names(table), shown);
    }

    void zoomRange_data()
    {
        const QDateTime now(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC);
        QTest::addColumn<AlertRow>("alert");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<std::optional<TimeWindow>>("range");
        QTest::newRow("open: ten minutes before, up to now") << row(Alert::State::open, now.addSecs(-1800), {}) << now
                                                             << std::optional(TimeWindow{now.addSecs(-2400), now});
        QTest::newRow("open for long: a quarter of its length before") << row(Alert::State::open,
            now.addSecs(-8 * 3600), {}) << now << std::optional(TimeWindow{now.addSecs(-10 * 3600), now});
        QTest::newRow("closed: room on both sides")
            << row(Alert::State::closed, now.addSecs(-86400), now.addSecs(-86400 + 600)) << now
            << std::optional(TimeWindow{now.addSecs(-86400 - 600), now.addSecs(-86400 + 1200)});
        QTest::newRow("closed after four hours") << row(Alert::State::closed, now.addSecs(-5 * 3600),
            now.addSecs(-3600)) << now << std::optional(TimeWindow{now.addSecs(-6 * 3600), now});
        QTest::newRow("opened after now (clocks disagree)") << row(Alert::State::open, now.addSecs(120),
            {}) << now << std::optional(TimeWindow{now.addSecs(-480), now.addSecs(120)});
        QTest::newRow("no opening time") << row(Alert::State::open, {}, {}) << now << std::optional<TimeWindow>();
    }

    void zoomRange()
    {
        QFETCH(AlertRow, alert);
        QFETCH(QDateTime, now);
        QFETCH(std::optional<TimeWindow>, range);
        const auto zoomed = AlertZoom::window(alert, now);
        QCOMPARE(zoomed.has_value(), range.has_value());
        if (range) {
            QCOMPARE(zoomed->start, range->start);
            QCOMPARE(zoomed->end, range->end);
        }
    }
};

QTEST_GUILESS_MAIN(TestAlertTable)
#include "tst_alerttable.moc"
