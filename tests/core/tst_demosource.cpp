#include "AwaitTask.h"
#include "sources/DemoSource.h"
#include "templates/Templates.h"
#include "values/Error.h"
#include "values/WindowPreset.h"

#include <QTest>
#include <QTimer>

#include <cmath>

using namespace nbr;

namespace {
const QTimeZone utc(QByteArrayLiteral("UTC"));
// A Wednesday afternoon, far from the nightly blip.
const QDateTime launch(QDate(2025, 3, 12), QTime(14, 0), Qt::UTC);

std::shared_ptr<DemoSource> sourceAt(const QDateTime &now, const QTimeZone &zone = utc)
{
    return std::make_shared<DemoSource>(launch, zone, [now] { return now; });
}

Resource demoResource(const QString &name)
{
    for (const auto &resource : DemoSource::resources(DemoSource::projectID)) {
        if (resource.name == name)
            return resource;
    }
    qFatal("no demo resource %s", qPrintable(name));
}

PanelTemplate panelOf(const char *id, const Resource &resource)
{
    return *Templates::panel(QString::fromLatin1(id), resource);
}

QDateTime utcAt(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2025, 3, day), QTime(hour, minute), Qt::UTC);
}

DemoProfile flatProfile(double swing, double noise)
{
    return {100, swing, noise, 1, false, std::nullopt, std::nullopt};
}
} // namespace

class TestDemoSource : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fnv1a_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<quint64>("hash");
        QTest::newRow("empty") << QString() << quint64(0xCBF29CE484222325ULL);
        QTest::newRow("a") << QStringLiteral("a") << quint64(0xAF63DC4C8601EC8CULL);
        QTest::newRow("foobar") << QStringLiteral("foobar") << quint64(0x85944171F73967E8ULL);
    }

    void fnv1a()
    {
        QFETCH(QString, text);
        QFETCH(quint64, hash);
        QCOMPARE(DemoSource::fnv1a(text), hash);
    }

    void catalogue()
    {
        const auto resources = DemoSource::resources(QStringLiteral("any-project"));
        QCOMPARE(resources.size(), 12);
        QCOMPARE(resources[0].id(), QStringLiteral("any-project/cloudRun/checkout-api"));
        QCOMPARE(resources[3].matchValue, QStringLiteral("any-project:orders-db"));
        QCOMPARE(resources[3].detail(), QStringLiteral("PostgreSQL"));
        QCOMPARE(resources[4].matchValue, QStringLiteral("any-project:inventory-db"));
        QCOMPARE(resources[4].detail(), QStringLiteral("MySQL"));
        QCOMPARE(resources[9].name, QStringLiteral("storage.googleapis.com"));
        QCOMPARE(resources[10].name, QStringLiteral("pubsub.googleapis.com"));
        QCOMPARE(resources[11].name, QStringLiteral("sqladmin.googleapis.com"));
        QStringList withIncident;
        for (const auto &resource : resources) {
            QCOMPARE(resource.project, QStringLiteral("any-project"));
            if (resource.labels.value(QStringLiteral("demo.incident")) == u"1")
                withIncident.append(resource.name);
        }
        QCOMPARE(withIncident, (QStringList{"checkout-api", "orders-db", "shop-lb"}));
        QCOMPARE(DemoSource::projectID, QStringLiteral("demo-shop-prod"));
        QCOMPARE(sourceAt(launch)->incidentStart, launch.addSecs(-2100));
        QCOMPARE(sourceAt(launch)->incidentLength, 5400.0);
    }

    void discoverAnswersTheCatalogue()
    {
        const auto resources = nbr::test::awaitTask(sourceAt(launch)->discover(QStringLiteral("whatever-id")));
        QCOMPARE(resources, DemoSource::resources(QStringLiteral("whatever-id")));
    }

    void deterministic()
    {
        const auto one = sourceAt(launch);
        const auto two = sourceAt(launch);
        const auto checkout = demoResource(QStringLiteral("checkout-api"));
        const auto day = window(WindowPreset::day1, launch);
        for (const auto &panel : Templates::panels(checkout)) {
            const auto first = one->series(panel, checkout, day);
            QVERIFY(!first.constFirst().points.isEmpty());
            QCOMPARE(first, two->series(panel, checkout, day));
            QCOMPARE(first, one->series(panel, checkout, day));
        }
        // Different resources and panels get different lines.
        const auto web = demoResource(QStringLiteral("web-frontend"));
        const auto requests = panelOf("run.requests", checkout);
        QVERIFY(one->series(requests, checkout, day) != one->series(requests, web, day));
    }

    void samplingStopsTwoMinutesBeforeNow()
    {
        const auto now = launch.addSecs(37);
        const auto source = sourceAt(now);
        const auto checkout = demoResource(QStringLiteral("checkout-api"));
        // A window reaching into the future.
        const TimeWindow ahead{now.addSecs(-3600), now.addSecs(3600)};
        const auto points = source->series(panelOf("run.requests", checkout), checkout, ahead).constFirst().points;
        QVERIFY(!points.isEmpty());
        QCOMPARE(points.constLast().date, QDateTime(QDate(2025, 3, 12), QTime(13, 58), Qt::UTC));
        QCOMPARE(points.constFirst().date, QDateTime(QDate(2025, 3, 12), QTime(13, 1), Qt::UTC));
        // A window that ended long ago: up to two minutes before its end, inclusive.
        const TimeWindow past{utcAt(10, 9), utcAt(10, 10, 2)};
        const auto old = source->series(panelOf("run.requests", checkout), checkout, past).constFirst().points;
        QCOMPARE(old.constLast().date, utcAt(10, 10));
        QCOMPARE(old.constFirst().date, utcAt(10, 9));
        QCOMPARE(old.size(), 61);
    }

    void samplesSitOnWholeSteps_data()
    {
        QTest::addColumn<int>("preset");
        for (auto preset : allCases<WindowPreset>())
            QTest::newRow(qPrintable(rawValue(preset))) << int(preset);
    }

    void samplesSitOnWholeSteps()
    {
        QFETCH(int, preset);
        const auto now = launch.addSecs(1234);
        const auto w = window(WindowPreset(preset), now);
        const auto step = qint64(w.alignmentSeconds());
        const auto bucket = demoResource(QStringLiteral("shop-backups"));
        const auto points = sourceAt(now)->series(panelOf("gcs.size", bucket), bucket, w).constFirst().points;
        QVERIFY(points.size() >= qsizetype(w.duration() / double(step)) - 3);
        for (qsizetype i = 0; i < points.size(); ++i) {
            const auto seconds = points[i].date.toSecsSinceEpoch();
            QCOMPARE(seconds % step, 0);
            QVERIFY(points[i].date >= w.start);
            if (i > 0)
                QCOMPARE(seconds - points[i - 1].date.toSecsSinceEpoch(), step);
        }
    }

    void futureWindowHasSeriesWithoutPoints()
    {
        const auto api = demoResource(QStringLiteral("storage.googleapis.com"));
        const TimeWindow future{launch.addSecs(600), launch.addSecs(4200)};
        const auto series = sourceAt(launch)->series(panelOf("api.errors", api), api, future);
        QCOMPARE(series.size(), 2);
        QCOMPARE(series[0].name, QStringLiteral("4xx"));
        QVERIFY(series[0].points.isEmpty() && series[1].points.isEmpty());
    }

    // Caps, whole numbers and no negatives over every panel of every demo resource, including the
    // hour of the incident at full strength.
    void valuesRespectTheirProfiles()
    {
        const auto source = sourceAt(launch);
        for (const auto preset : {WindowPreset::hour1, WindowPreset::days30}) {
            for (const auto &resource : DemoSource::resources(DemoSource::projectID)) {
                for (const auto &panel : Templates::panels(resource)) {
                    const auto result = source->series(panel, resource, window(preset, launch));
                    QCOMPARE(result.size(), panel.series.size());
                    for (qsizetype i = 0; i < result.size(); ++i) {
                        const auto &profile = panel.series[i].demo;
                        QCOMPARE(result[i].name, panel.series[i].name);
                        for (const auto &point : result[i].points) {
                            QVERIFY(point.value >= 0);
                            if (profile.cap)
                                QVERIFY(point.value <= *profile.cap);
                            if (profile.integer)
                                QCOMPARE(point.value, std::round(point.value));
                        }
                    }
                }
            }
        }
    }

    void capHoldsAtFullIncident()
    {
        const auto source = sourceAt(launch);
        const DemoProfile hot{95, 0, 0, 1.9, false, 100.0, std::nullopt};
        QCOMPARE(source->incidentIntensity(launch), 1.0);
        QCOMPARE(source->value(QStringLiteral("k"), hot, 1, true, launch), 100.0);
        QVERIFY(source->value(QStringLiteral("k"), hot, 1, false, launch) < 100);
    }

    void incidentMultipliesAffectedResourcesOnly()
    {
        const auto source = sourceAt(launch);
        const auto checkout = demoResource(QStringLiteral("checkout-api"));
        auto unaffected = checkout;
        unaffected.labels.remove(QStringLiteral("demo.incident"));
        const auto errors = panelOf("run.errors5xx", checkout);
        const TimeWindow w{launch.addSecs(-1800), launch.addSecs(600)}; // incident at full strength throughout
        const auto during = source->series(errors, checkout, w).constFirst().points;
        const auto calm = source->series(errors, unaffected, w).constFirst().points;
        QCOMPARE(during.size(), calm.size());
        QVERIFY(!during.isEmpty());
        for (qsizetype i = 0; i < during.size(); ++i) {
            QCOMPARE(source->incidentIntensity(during[i].date), 1.0);
            QVERIFY(calm[i].value > 0);
            QVERIFY(qFuzzyCompare(during[i].value, 8 * calm[i].value));
        }
        // web-frontend carries no incident label: its values are the calm ones.
        const auto web = demoResource(QStringLiteral("web-frontend"));
        const QString key = web.id() + QStringLiteral("|run.errors5xx|5xx");
        const auto webPoints = source->series(errors, web, w).constFirst().points;
        for (const auto &point : webPoints)
            QCOMPARE(point.value, source->value(key, errors.series[0].demo, 1, false, point.date));
    }

    void incidentIntensity_data()
    {
        QTest::addColumn<QDateTime>("at");
        QTest::addColumn<double>("intensity");
        const auto start = launch.addSecs(-2100);
        QTest::newRow("at the start") << start << 0.0;
        QTest::newRow("before the start") << start.addSecs(-1) << 0.0;
        QTest::newRow("two minutes in") << start.addSecs(120) << 0.5;
        QTest::newRow("four minutes in") << start.addSecs(240) << 1.0;
        QTest::newRow("an hour in") << start.addSecs(3600) << 1.0;
        QTest::newRow("three minutes before the end") << start.addSecs(5400 - 180) << 0.5;
        QTest::newRow("at the end") << start.addSecs(5400) << 0.0;
        QTest::newRow("after the end") << start.addSecs(5401) << 0.0;
        QTest::newRow("blip start 02:10") << utcAt(12, 2, 10) << 0.0;
        QTest::newRow("blip 02:14") << utcAt(12, 2, 14) << 0.5;
        QTest::newRow("blip 02:27") << utcAt(12, 2, 27) << 0.25;
        QTest::newRow("blip over 02:31") << utcAt(12, 2, 31) << 0.0;
        QTest::newRow("blip on another night") << utcAt(2, 2, 20) << 0.5;
        QTest::newRow("no blip at 14:14") << utcAt(11, 14, 14) << 0.0;
    }

    void incidentIntensity()
    {
        QFETCH(QDateTime, at);
        QFETCH(double, intensity);
        QVERIFY(qFuzzyCompare(1 + sourceAt(launch)->incidentIntensity(at), 1 + intensity));
    }

    void blipFollowsTheCalendarsZone()
    {
        const auto source = sourceAt(launch, QTimeZone(2 * 3600));
        // 02:14 at UTC+2 is 00:14 UTC.
        QCOMPARE(source->incidentIntensity(utcAt(12, 0, 14)), 0.5);
        QCOMPARE(source->incidentIntensity(utcAt(12, 2, 14)), 0.0);
    }

    // Havana turns its clocks back from 01:00 to 00:00 on 2023-11-05: midnight happens twice
    // (04:00 and 05:00 UTC) and the day begins at the first.
    void dayWithRepeatedMidnight()
    {
        const QTimeZone havana("America/Havana");
        QVERIFY(havana.isValid());
        QCOMPARE(DemoSource::firstInstantOfDay(QDate(2023, 11, 5), havana),
            QDateTime(QDate(2023, 11, 5), QTime(4, 0), Qt::UTC));
        QCOMPARE(DemoSource::firstInstantOfDay(QDate(2023, 11, 6), havana),
            QDateTime(QDate(2023, 11, 6), QTime(5, 0), Qt::UTC));
        // The blip starts 130 minutes after the first midnight.
        const auto source = sourceAt(launch, havana);
        QCOMPARE(source->incidentIntensity(QDateTime(QDate(2023, 11, 5), QTime(6, 14), Qt::UTC)), 0.5);
        QCOMPARE(source->incidentIntensity(QDateTime(QDate(2023, 11, 5), QTime(7, 14), Qt::UTC)), 0.0);
    }

    void dailyCycleAndWeekendDip()
    {
        const auto source = sourceAt(launch);
        const auto swinging = flatProfile(0.6, 0);
        const auto key = QStringLiteral("shop|cycle|line");
        const auto at = [&](int day, int hour) { return source->value(key, swinging, 1, false, utcAt(day, hour)); };
        // Wednesday 12 March: 40 % of the level at 04:00, 160 % at 16:00.
        QVERIFY(qFuzzyCompare(at(12, 16) / at(12, 4), 4.0));
        const double level = at(12, 10); // the daily factor is 1 at 10:00
        QVERIFY(level >= 70 && level <= 130);
        QVERIFY(qFuzzyCompare(at(12, 16), 1.6 * level));
        // Saturday 15 and Sunday 16 March dip by 0.3 × swing; Monday does not.
        QVERIFY(qFuzzyCompare(at(15, 16) / at(12, 16), 0.82));
        QVERIFY(qFuzzyCompare(at(16, 16) / at(12, 16), 0.82));
        QVERIFY(qFuzzyCompare(at(17, 16), at(12, 16)));
        // The level depends on the key.
        QVERIFY(source->value(QStringLiteral("other"), swinging, 1, false, utcAt(12, 10)) != level);
    }

    void noiseStaysWithinItsBounds()
    {
        const auto source = sourceAt(launch);
        const auto key = QStringLiteral("shop|noise|line");
        const auto calm = flatProfile(0, 0);
        const auto noisy = flatProfile(0, 0.1);
        const double level = source->value(key, calm, 1, false, launch);
        double lowest = 2, highest = 0;
        for (int minute = 0; minute < 600; ++minute) {
            const auto t = launch.addSecs(minute * 60 + 7);
            QCOMPARE(source->value(key, calm, 1, false, t), level);
            const double ratio = source->value(key, noisy, 1, false, t) / level;
            lowest = std::min(lowest, ratio);
            highest = std::max(highest, ratio);
        }
        QVERIFY(lowest >= 0.88 && highest <= 1.12);
        QVERIFY(highest - lowest > 0.05); // it does wobble
    }

    void groupsGetShares()
    {
        const auto source = sourceAt(launch);
        const auto checkout = demoResource(QStringLiteral("checkout-api"));
        auto panel = panelOf("run.requests", checkout);
        panel.series[0].demo.groups = QList<QString>{QStringLiteral("GET"), QStringLiteral("POST")};
        const auto w = window(WindowPreset::hour1, launch);
        const auto result = source->series(panel, checkout, w);
        QCOMPARE(result.size(), 2);
        QCOMPARE(result[0].name, QStringLiteral("GET"));
        QCOMPARE(result[1].name, QStringLiteral("POST"));
        const auto &demo = panel.series[0].demo;
        const QString prefix = checkout.id() + QStringLiteral("|run.requests|");
        for (const auto &point : result[0].points)
            QCOMPARE(point.value, source->value(prefix + u"GET", demo, 1, true, point.date));
        for (const auto &point : result[1].points)
            QCOMPARE(point.value, source->value(prefix + u"POST", demo, 0.45, true, point.date));

        panel.series[0].demo.groups = QList<QString>{};
        QVERIFY(source->series(panel, checkout, w).isEmpty());
    }

    void cancellingAPendingFetch()
    {
        const auto source = sourceAt(launch);
        const auto checkout = demoResource(QStringLiteral("checkout-api"));
        const auto token = CancelToken::make();
        QTimer::singleShot(5, [token] { token.cancel(); });
        QVERIFY_THROWS_EXCEPTION(CancelledError,
            nbr::test::awaitTask(source->fetch(
                panelOf("run.requests", checkout), checkout, window(WindowPreset::hour1, launch), token)));
        // Already cancelled: nothing is produced either.
        QVERIFY_THROWS_EXCEPTION(CancelledError, nbr::test::awaitTask(source->discover(DemoSource::projectID, token)));
        // An untouched token lets the fetch answer.
        const auto series = nbr::test::awaitTask(source->fetch(
            panelOf("run.requests", checkout), checkout, window(WindowPreset::hour1, launch), CancelToken::make()));
        QCOMPARE(series.size(), 1);
        QVERIFY(!series[0].points.isEmpty());
    }

    void callKeepsItsSourceAlive()
    {
        auto source = sourceAt(launch);
        std::weak_ptr<DemoSource> watch = source;
        auto task = source->discover(DemoSource::projectID);
        source.reset();
        QVERIFY(!watch.expired());
        QCOMPARE(nbr::test::awaitTask(std::move(task)).size(), 12);
        QTRY_VERIFY(watch.expired());
    }
};

QTEST_GUILESS_MAIN(TestDemoSource)
#include "tst_demosource.moc"
