// The chart as drawn and as it takes the pointer: its arithmetic is tested without a widget in
// the model's tests.
#include "ChartSeries.h"
#include "values/WindowPreset.h"
#include "views/chart/MetricChart.h"
#include "views/style/Theme.h"

#include <QLocale>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <limits>

using namespace nbr;
using namespace nbr::test;

Q_DECLARE_METATYPE(nbr::WindowPreset)

class TestChart : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A chart of any finite top, subnormals and the largest doubles included, lays out finite
    // lines and paints.
    void chartOfAnyTopPaints_data() { addAnyFiniteTop(); }

    void chartOfAnyTopPaints()
    {
        QFETCH(double, top);
        MetricChart chart;
        chart.resize(390, 150);
        const TimeWindow hour{noon.addSecs(-3600), noon};
        chart.setData({line(QStringLiteral("a"), {top, -std::numeric_limits<double>::max(), top / 2, 0})},
            MetricUnit::count, hour);
        QVERIFY(std::isfinite(chart.yMax()) && chart.yMax() > 0);
        QVERIFY(!chart.grab().isNull());
    }

    // On a card-sized chart, for every preset, time labels never touch one another, the value
    // labels or the zone's name, there are at least two, and a range across a month names the
    // month in every label.
    void timeLabelsNeverOverlap_data()
    {
        QTest::addColumn<WindowPreset>("preset");
        QTest::addColumn<int>("width");
        for (const auto preset : allCases<WindowPreset>()) {
            QTest::newRow(qPrintable(rawValue(preset) + QStringLiteral(" at 390"))) << preset << 390;
            QTest::newRow(qPrintable(rawValue(preset) + QStringLiteral(" at 900"))) << preset << 900;
        }
    }

    void timeLabelsNeverOverlap()
    {
        QFETCH(WindowPreset, preset);
        QFETCH(int, width);
        // The end of a month: 7 and 30 days both cross into it.
        const QDateTime end(QDate(2026, 12, 3), QTime(12, 0), Qt::UTC);
        const TimeWindow window = nbr::window(preset, end);
        MetricChart chart;
        chart.resize(width, 150);
        chart.setData({line(QStringLiteral("a"), {0, 12.5, 40})}, MetricUnit::perSecond, window);
        const auto labels = chart.timeLabels();
        QList<QRectF> shown;
        for (const auto &label : labels) {
            if (!label.area.isEmpty())
                shown.append(label.area);
        }
        QVERIFY2(shown.size() >= 2, qPrintable(QString::number(shown.size())));
        const QRectF plot = chart.plotArea();
        for (qsizetype i = 0; i < shown.size(); ++i) {
            QVERIFY(shown[i].left() >= plot.left() - 2); // clear of the value labels
            QVERIFY(shown[i].right() <= width);
            QVERIFY(shown[i].right() < chart.zoneCaption().area.left());
            if (i > 0)
                QVERIFY(shown[i].left() > shown[i - 1].right());
        }
        // Across a month, one format for the whole axis: every label names its own month.
        if (window.duration() > 172800) {
            for (const auto &label : labels) {
                const int month = label.instant.toLocalTime().date().month();
                QVERIFY2(label.text.contains(QLocale().monthName(month, QLocale::ShortFormat)), qPrintable(label.text));
            }
        }
    }

    // Far more points than pixels: the chart draws at most four per column (which columns keep
    // is reduceToColumns' table above), and the axis still covers the one spike.
    void manyPointsAreReducedPerColumn()
    {
        const TimeWindow day{noon.addSecs(-86400), noon};
        Series series{QStringLiteral("a"), {}};
        const int count = 200'000;
        series.points.reserve(count);
        for (int i = 0; i < count; ++i)
            series.points.append({day.start.addMSecs(qint64(i) * 86'400'000 / count), i == 123'457 ? 500.0 : 1.0});
        MetricChart chart;
        chart.resize(390, 150);
        chart.setData({series}, MetricUnit::count, day);
        QCOMPARE(chart.yMax(), 540.0);
        chart.grab();
        const double columns = std::ceil(chart.plotArea().width());
        QVERIFY(chart.drawnPointCount() > 0);
        QVERIFY(chart.drawnPointCount() <= 4 * columns);
        // Handing over the same data again does not rebuild anything.
        chart.setData(chart.series(), MetricUnit::count, day);
        QVERIFY(chart.drawnPointCount() > 0);
    }

    // The card hands over its load's lists on every hover and clock move: the same lists, the
    // compared past included, cost no new pass over their points, however often the chart was
    // painted or keyed in between; other lists are laid out anew.
    void sameListsAreNotLaidOutAgain()
    {
        const TimeWindow hour{noon.addSecs(-3600), noon};
        const QList<Series> series{line(QStringLiteral("p95"), {1, 2, 3, 4, 5})};
        const QList<Series> past{line(QStringLiteral("p95 · a week ago"), {2, 3, 4, 5, 6})};
        MetricChart chart;
        chart.resize(390, 150);
        chart.setData(series, MetricUnit::milliseconds, hour, past);
        QCOMPARE(chart.series().size(), 2);
        QVERIFY(!chart.isPast(0));
        QVERIFY(chart.isPast(1));
        QVERIFY(chart.showsLegend());
        chart.grab();
        QTest::keyClick(&chart, Qt::Key_End);
        QVERIFY(chart.drawnPointCount() > 0);
        chart.setData(series, MetricUnit::milliseconds, hour, past);
        QVERIFY(chart.drawnPointCount() > 0);
        chart.setData(QList<Series>{series.constFirst()}, MetricUnit::milliseconds, hour, past);
        QCOMPARE(chart.drawnPointCount(), 0);
        chart.setData(series, MetricUnit::milliseconds, hour);
        QVERIFY(!chart.isPast(1));
        QVERIFY(!chart.showsLegend());
    }

    void legendPointsAndColours()
    {
        MetricChart chart;
        const TimeWindow hour{noon.addSecs(-3600), noon};
        chart.setData({line(QStringLiteral("p95"), {1, 2, 3, 4})}, MetricUnit::milliseconds, hour);
        QVERIFY(!chart.showsLegend());
        chart.setData({line(QStringLiteral("p95"), {1, 2, 3, 4}), line(QStringLiteral("p50"), {1, 2, 3})},
            MetricUnit::milliseconds, hour);
        QVERIFY(chart.showsLegend());
        QVERIFY(!MetricChart::drawsPoints(chart.series()[0]));
        QVERIFY(MetricChart::drawsPoints(chart.series()[1]));
        QCOMPARE(MetricChart::colorFor(0), Theme::systemBlue());
        QCOMPARE(MetricChart::colorFor(1), QColor::fromRgbF(0.55f, 0.55f, 0.55f));
        QCOMPARE(MetricChart::colorFor(2), Theme::systemOrange());
    }

    // Each legend entry keeps room for the longest value any of its points reads as (a tiny rate
    // has many decimals), so no value runs into the next entry.
    void legendValuesKeepTheirRoom()
    {
        MetricChart chart;
        chart.resize(390, 150);
        const TimeWindow hour{noon.addSecs(-3600), noon};
        const QList<Series> series{line(QStringLiteral("4xx"), {0.07, 0.13, 0.09}),
            line(QStringLiteral("5xx"), {0.0008, 0.0043, 0.001}), line(QStringLiteral("drift"), {-0.25, 0.01})};
        chart.setData(series, MetricUnit::perSecond, hour);
        const auto entries = chart.legendEntries();
        QCOMPARE(entries.size(), series.size());
        const QFontMetricsF metrics(Theme::caption(&chart));
        for (qsizetype s = 0; s < series.size(); ++s) {
            for (const auto &point : series[s].points) {
                const double needed = 16 + metrics.horizontalAdvance(series[s].name)
                    + metrics.horizontalAdvance(format(MetricUnit::perSecond, point.value));
                QVERIFY2(needed <= entries[s].width(), qPrintable(format(MetricUnit::perSecond, point.value)));
            }
            for (qsizetype other = 0; other < s; ++other)
                QVERIFY(!entries[s].intersects(entries[other]));
        }
    }

    void hover()
    {
        MetricChart chart;
        const TimeWindow hour{noon.addSecs(-3600), noon};
        chart.setData({line(QStringLiteral("a"), {1, 2, 3, 4, 5})}, MetricUnit::count, hour);
        chart.resize(400, 150);
        chart.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chart));
        const QRectF plot = chart.plotArea();
        QVERIFY(!plot.isEmpty());

        QTest::mouseMove(&chart, plot.center().toPoint());
        QVERIFY(chart.hoverDate());
        QVERIFY(*chart.hoverDate() > hour.start && *chart.hoverDate() < hour.end);

        // Left of the plot: the date at its left edge, a little before the window starts.
        QTest::mouseMove(&chart, QPoint(1, int(plot.center().y())));
        QVERIFY(chart.hoverDate());
        QVERIFY(*chart.hoverDate() < hour.start);
        QCOMPARE(*chart.hoverDate(), chart.dateAt(plot.left()));

        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&chart, &leave);
        QCOMPARE(chart.hoverDate(), std::nullopt);
    }

    // A press and release closer than eight pixels apart was a click: it zooms nothing. From
    // eight pixels on, either way, the drag names the instants under its ends, earlier first.
    void shortDragZoomsNothing_data()
    {
        QTest::addColumn<int>("distance");
        QTest::addColumn<bool>("zooms");
        QTest::newRow("a click") << 0 << false;
        QTest::newRow("7 px right") << 7 << false;
        QTest::newRow("7 px left") << -7 << false;
        QTest::newRow("8 px right") << 8 << true;
        QTest::newRow("8 px left") << -8 << true;
        QTest::newRow("across the plot") << 150 << true;
    }

    void shortDragZoomsNothing()
    {
        QFETCH(int, distance);
        QFETCH(bool, zooms);
        MetricChart chart;
        const TimeWindow hour{noon.addSecs(-3600), noon};
        chart.setData({line(QStringLiteral("a"), {1, 2, 3, 4, 5})}, MetricUnit::count, hour);
        chart.resize(400, 150);
        chart.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chart));
        const QRectF plot = chart.plotArea();
        QVERIFY(plot.width() > 2 * 150);
        QSignalSpy selected(&chart, &MetricChart::rangeSelected);
        const QPoint from(int(plot.center().x()) - distance / 2, int(plot.center().y()));
        const QPoint to = from + QPoint(distance, 0);
        QTest::mousePress(&chart, Qt::LeftButton, {}, from);
        // Wandering further on the way does not count: where the button comes up does.
        QTest::mouseMove(&chart, from + QPoint(distance < 0 ? -40 : 40, 0));
        QTest::mouseMove(&chart, to);
        QTest::mouseRelease(&chart, Qt::LeftButton, {}, to);
        QCOMPARE(selected.size(), zooms ? 1 : 0);
        QCOMPARE(chart.draggedRange(), std::nullopt);
        if (!zooms)
            return;
        QCOMPARE(selected[0][0].toDateTime(), chart.dateAt(std::min(from.x(), to.x())));
        QCOMPARE(selected[0][1].toDateTime(), chart.dateAt(std::max(from.x(), to.x())));
        QVERIFY(selected[0][0].toDateTime() < selected[0][1].toDateTime());
    }
};

QTEST_MAIN(TestChart)
#include "tst_chart.moc"
