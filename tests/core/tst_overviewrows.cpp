// What the overview makes of a grouped answer, without any network: the answer split into one
// series per naming label, the unusual rule as a table, and the demo's grouped answers, which
// must be the very lines its cards draw.
#include "AwaitTask.h"
#include "overview/KindQuery.h"
#include "overview/KindReading.h"
#include "overview/Unusual.h"
#include "sources/DemoSource.h"
#include "templates/Templates.h"
#include "values/Comparison.h"
#include "values/WindowPreset.h"

#include <QJsonArray>
#include <QTest>

#include <cmath>

using namespace nbr;
using nbr::test::awaitTask;

Q_DECLARE_METATYPE(nbr::ResourceKind)
Q_DECLARE_METATYPE(nbr::MetricUnit)
Q_DECLARE_METATYPE(nbr::Unusual::Reason)

namespace {

// A time series of a grouped answer: `labels` under resource.labels, one point per minute from
// 12:00 with the given values (newest first, as Google sends them).
QJsonObject timeSeries(const QJsonObject &labels, const QList<double> &values)
{
    QJsonArray points;
    for (qsizetype i = values.size() - 1; i >= 0; --i) {
        const QString at = QStringLiteral("2024-05-01T12:%1:00Z").arg(i, 2, 10, QLatin1Char('0'));
        points.append(QJsonObject{
            {"interval", QJsonObject{{"endTime", at}}}, {"value", QJsonObject{{"doubleValue", values[i]}}}});
    }
    QJsonObject series{{"metric", QJsonObject{{"type", "run.googleapis.com/request_count"}}}, {"points", points}};
    if (!labels.isEmpty())
        series.insert("resource", QJsonObject{{"type", "cloud_run_revision"}, {"labels", labels}});
    return series;
}

QJsonObject page(const QJsonArray &series)
{
    return {{"timeSeries", series}};
}

QJsonObject service(const char *name)
{
    return {{"service_name", name}};
}

// Each series as "name: v1 v2 …", sorted by name.
QStringList written(const QHash<QString, Series> &split)
{
    QStringList lines;
    for (auto it = split.cbegin(); it != split.cend(); ++it) {
        QStringList values;
        for (const auto &point : it->points)
            values.append(QString::number(point.value));
        lines.append(it.key() + ": " + values.join(u' '));
    }
    lines.sort();
    return lines;
}

std::optional<double> optionalOf(const QVariant &value)
{
    return value.isValid() ? std::optional(value.toDouble()) : std::nullopt;
}

} // namespace

class TestOverviewRows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void split_data()
    {
        QTest::addColumn<QList<QJsonObject>>("pages");
        QTest::addColumn<ResourceKind>("kind");
        QTest::addColumn<QStringList>("expected");
        const auto runRequests = ResourceKind::cloudRun;
        QTest::newRow("one series per service, oldest point first")
            << QList<QJsonObject>{page({timeSeries(service("checkout"), {1, 2}), timeSeries(service("web"), {3})})}
            << runRequests << QStringList{"checkout: 1 2", "web: 3"};
        QTest::newRow("every page") << QList<QJsonObject>{page({timeSeries(service("a"), {1})}), QJsonObject(),
            page({timeSeries(service("b"), {2})})}
                                    << runRequests << QStringList{"a: 1", "b: 2"};
        QTest::newRow("a series naming no service belongs to none") << QList<QJsonObject>{page(
            {timeSeries({}, {9}), timeSeries({{"revision_name", "a-1"}}, {8}), timeSeries(service("a"), {1})})}
                                                                    << runRequests << QStringList{"a: 1"};
        QTest::newRow("a service answered twice keeps its first series")
            << QList<QJsonObject>{page({timeSeries(service("a"), {1})}), page({timeSeries(service("a"), {5})})}
            << runRequests << QStringList{"a: 1"};
        QTest::newRow("no series at all") << QList<QJsonObject>{QJsonObject()} << runRequests << QStringList{};
        // Cloud SQL's CPU comes as a fraction and is shown in percent; databases are named by ID.
        QTest::newRow("scaled as the card scales") << QList<QJsonObject>{page(
            {timeSeries({{"database_id", "shop:orders"}}, {0.25}), timeSeries(service("orders"), {0.5})})}
                                                   << ResourceKind::cloudSQL << QStringList{"shop:orders: 25"};
    }

    void split()
    {
        QFETCH(QList<QJsonObject>, pages);
        QFETCH(ResourceKind, kind);
        QFETCH(QStringList, expected);
        QCOMPARE(written(KindQuery::split(pages, Headlines::of(kind).constFirst())), expected);
    }

    // The resource's row: what its own series says, or nothing at all when the answer does not
    // name it; never a value borrowed from another resource.
    void valueOfAResource_data()
    {
        QTest::addColumn<QString>("matchValue");
        QTest::addColumn<QVariant>("now");
        QTest::addColumn<QVariant>("dayBefore");
        QTest::newRow("answered both days") << "checkout" << QVariant(4.0) << QVariant(2.0);
        QTest::newRow("answered today only") << "new-service" << QVariant(7.0) << QVariant();
        QTest::newRow("answered the day before only: its latest value then") << "gone" << QVariant() << QVariant(3.0);
        QTest::newRow("not in the answer") << "quiet" << QVariant() << QVariant();
    }

    void valueOfAResource()
    {
        QFETCH(QString, matchValue);
        QFETCH(QVariant, now);
        QFETCH(QVariant, dayBefore);
        const auto &headline = Headlines::of(ResourceKind::cloudRun).constFirst();
        const QDateTime noon(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);
        KindAnswer answer;
        answer.kind = ResourceKind::cloudRun;
        answer.window = {noon, noon.addSecs(3600)};
        answer.readAt = noon.addSecs(3600);
        answer.recent.append(KindQuery::split(
            {page({timeSeries(service("checkout"), {1, 4}), timeSeries(service("new-service"), {7})})}, headline));
        // The day before, already moved onto today's instants.
        answer.dayBefore.append(KindQuery::split(
            {page({timeSeries(service("checkout"), {5, 2, 6}), timeSeries(service("gone"), {1, 3})})}, headline));
        answer.recent.append(QHash<QString, Series>());
        answer.dayBefore.append(QHash<QString, Series>());

        const auto value = KindReading::valueOf(answer, 0, matchValue);
        QCOMPARE(value.now ? QVariant(value.now->value) : QVariant(), now);
        QCOMPARE(value.dayBefore ? QVariant(*value.dayBefore) : QVariant(), dayBefore);
        QCOMPARE(value.line.points.isEmpty(), !now.isValid());
    }

    void unusual_data()
    {
        QTest::addColumn<QVariant>("now");
        QTest::addColumn<QVariant>("dayBefore");
        QTest::addColumn<MetricUnit>("unit");
        QTest::addColumn<bool>("alert");
        QTest::addColumn<double>("threshold");
        QTest::addColumn<Unusual::Reason>("reason");
        QTest::addColumn<QVariant>("change");
        using U = MetricUnit;
        using R = Unusual::Reason;
        const QVariant none;
        QTest::newRow("rises past the threshold")
            << QVariant(60.0) << QVariant(30.0) << U::perSecond << false << 50.0 << R::rise << QVariant(100.0);
        QTest::newRow("rises within it") << QVariant(55.0) << QVariant(40.0) << U::perSecond << false << 50.0 << R::none
                                         << QVariant(37.5);
        QTest::newRow("exactly at the threshold is not beyond it")
            << QVariant(60.0) << QVariant(40.0) << U::perSecond << false << 50.0 << R::none << QVariant(50.0);
        QTest::newRow("falls") << QVariant(30.0) << QVariant(100.0) << U::perSecond << false << 50.0 << R::fall
                               << QVariant(-70.0);
        QTest::newRow("falls to nothing")
            << QVariant(0.0) << QVariant(12.0) << U::perSecond << false << 50.0 << R::fall << QVariant(-100.0);
        QTest::newRow("floor: a trickle tripling")
            << QVariant(0.03) << QVariant(0.01) << U::perSecond << false << 50.0 << R::none << QVariant(200.0);
        QTest::newRow("floor: from nothing to a trickle")
            << QVariant(0.05) << QVariant(0.0) << U::perSecond << false << 50.0 << R::none << none;
        QTest::newRow("from nothing to something")
            << QVariant(2.0) << QVariant(0.0) << U::perSecond << false << 50.0 << R::rise << none;
        QTest::newRow("floor in percentage points")
            << QVariant(6.0) << QVariant(2.0) << U::percent << false << 50.0 << R::none << QVariant(200.0);
        QTest::newRow("CPU more than doubled")
            << QVariant(50.0) << QVariant(20.0) << U::percent << false << 50.0 << R::rise << QVariant(150.0);
        QTest::newRow("one VM more of one")
            << QVariant(2.0) << QVariant(1.0) << U::count << false << 50.0 << R::rise << QVariant(100.0);
        QTest::newRow("missing yesterday")
            << QVariant(50.0) << none << U::perSecond << false << 50.0 << R::none << none;
        QTest::newRow("missing now") << none << QVariant(50.0) << U::perSecond << false << 50.0 << R::none << none;
        QTest::newRow("alert beside a calm value")
            << QVariant(10.0) << QVariant(10.0) << U::perSecond << true << 50.0 << R::alert << QVariant(0.0);
        QTest::newRow("alert with nothing to compare")
            << none << none << U::perSecond << true << 50.0 << R::alert << none;
        QTest::newRow("the user's threshold")
            << QVariant(60.0) << QVariant(30.0) << U::perSecond << false << 150.0 << R::none << QVariant(100.0);
        QTest::newRow("not a number") << QVariant(std::nan("")) << QVariant(3.0) << U::perSecond << false << 50.0
                                      << R::none << none;
    }

    void unusual()
    {
        QFETCH(QVariant, now);
        QFETCH(QVariant, dayBefore);
        QFETCH(MetricUnit, unit);
        QFETCH(bool, alert);
        QFETCH(double, threshold);
        QFETCH(Unusual::Reason, reason);
        QFETCH(QVariant, change);
        const auto verdict = Unusual::judge(optionalOf(now), optionalOf(dayBefore), unit, alert, threshold);
        QCOMPARE(verdict.reason, reason);
        const auto percent = Unusual::changePercent(optionalOf(now), optionalOf(dayBefore));
        QCOMPARE(percent.has_value(), change.isValid());
        if (percent)
            QCOMPARE(*percent, change.toDouble());
    }

    // Most unusual first: alerts, then flagged changes by size, then calm rows by size, then rows
    // that cannot be compared.
    void unusualOrder()
    {
        using U = MetricUnit;
        const auto alert = Unusual::judge(10.0, 10.0, U::perSecond, true);
        const auto tenfold = Unusual::judge(100.0, 10.0, U::perSecond, false);
        const auto fromNothing = Unusual::judge(100.0, 0.0, U::perSecond, false);
        const auto doubled = Unusual::judge(20.0, 10.0, U::perSecond, false);
        const auto halved = Unusual::judge(4.0, 10.0, U::perSecond, false);
        const auto calmRise = Unusual::judge(12.0, 10.0, U::perSecond, false);
        const auto calm = Unusual::judge(10.0, 10.0, U::perSecond, false);
        const auto unknown = Unusual::judge(std::nullopt, 10.0, U::perSecond, false);
        const QList<Unusual::Verdict> descending{alert, fromNothing, tenfold, doubled, calmRise, calm, unknown};
        for (qsizetype i = 1; i < descending.size(); ++i)
            QVERIFY2(descending[i - 1].score > descending[i].score, qPrintable(QString::number(i)));
        QVERIFY(halved.isUnusual());
        QCOMPARE(Unusual::worse(calm, halved), halved);
        QCOMPARE(Unusual::worse(alert, tenfold), alert);
    }

    void explanationNamesTheRule()
    {
        const QString text = Unusual::explanation(80);
        QVERIFY(text.contains("80 %"));
        QVERIFY(text.contains("open alert"));
        QVERIFY(text.contains("0.1/s"));
        QVERIFY(text.contains("0.01/s → 0.03/s"));
    }

    // The demo answers the batched query with the points its cards draw, for every headline of
    // every kind and every resource of that kind, and with nothing for what it does not have.
    void demoAnswersAsItsCardsDraw_data()
    {
        QTest::addColumn<ResourceKind>("kind");
        for (const auto kind : allCases<ResourceKind>())
            QTest::newRow(qPrintable(rawValue(kind))) << kind;
    }

    void demoAnswersAsItsCardsDraw()
    {
        QFETCH(ResourceKind, kind);
        const QDateTime now(QDate(2025, 3, 12), QTime(14, 7, 30), Qt::UTC);
        const auto demo = std::make_shared<DemoSource>(
            now.addSecs(-600), QTimeZone(QByteArrayLiteral("UTC")), [now] { return now; },
            DemoDelays{std::chrono::milliseconds(0), std::chrono::milliseconds(0)});
        const TimeWindow window = nbr::window(WindowPreset::hours6, now);
        const KindAnswer answer = awaitTask(KindReading::read(demo, DemoSource::projectID, kind, window, now));
        const auto &headlines = Headlines::of(kind);
        QCOMPARE(answer.lists, 2 * headlines.size());
        int checked = 0;
        for (const auto &resource : DemoSource::resources(DemoSource::projectID)) {
            if (resource.kind != kind)
                continue;
            for (qsizetype h = 0; h < headlines.size(); ++h) {
                const auto panel = *Templates::panel(headlines[h].panelID, resource);
                const Series drawn = demo->series(panel, resource, window).constFirst();
                const auto value = KindReading::valueOf(answer, int(h), resource.matchValue);
                QCOMPARE(value.line.points.size(), drawn.points.size());
                QVERIFY(!drawn.points.isEmpty());
                for (qsizetype i = 0; i < drawn.points.size(); ++i) {
                    QCOMPARE(value.line.points[i].date, drawn.points[i].date);
                    QVERIFY(qFuzzyCompare(1 + value.line.points[i].value, 1 + drawn.points[i].value));
                }
                const Series before
                    = demo->series(panel, resource, pastWindow(window, Comparison::dayBefore)).constFirst();
                QVERIFY(value.dayBefore);
                QVERIFY(qFuzzyCompare(1 + *value.dayBefore, 1 + before.latest()->value));
                ++checked;
            }
        }
        QVERIFY(checked > 0);
        // A resource the demo does not have is not in its answer.
        QVERIFY(!KindReading::valueOf(answer, 0, QStringLiteral("no-such-resource")).now);
    }
};

QTEST_GUILESS_MAIN(TestOverviewRows)
#include "tst_overviewrows.moc"
