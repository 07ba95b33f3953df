// The one mapping between instants, values and the plot's pixels that painting, hovering and
// zooming share.
#include "chart/ChartGeometry.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace nbr;

namespace {
const QDateTime noon(QDate(2026, 3, 2), QTime(12, 0), Qt::UTC);
} // namespace

class TestChartGeometry : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void timeRoundTrip_data()
    {
        QTest::addColumn<QRectF>("plot");
        QTest::addColumn<qint64>("seconds");
        QTest::newRow("an hour on a card") << QRectF(52, 14.5, 337.5, 110) << qint64(3600);
        QTest::newRow("1 h 39 min zoomed") << QRectF(40, 10, 701, 120) << qint64(5940);
        QTest::newRow("7 days, narrow") << QRectF(60, 20, 120.25, 90) << qint64(604800);
        QTest::newRow("30 days, wide") << QRectF(48, 8, 1800, 300) << qint64(2592000);
    }

    // Every instant of the window lands inside the plot between its free ends and maps back to
    // itself; the window's ends sit exactly at the insets.
    void timeRoundTrip()
    {
        QFETCH(QRectF, plot);
        QFETCH(qint64, seconds);
        const TimeWindow window{noon.addSecs(-seconds), noon};
        const ChartGeometry geometry(plot, window, 10);
        QVERIFY(!geometry.isEmpty());
        QCOMPARE(geometry.xOf(window.start), plot.left() + ChartGeometry::leadingInset);
        QCOMPARE(geometry.xOf(window.end), plot.right() - ChartGeometry::trailingInset);
        for (int i = 0; i <= 16; ++i) {
            const QDateTime instant = window.start.addMSecs(seconds * 1000 * i / 16 + 7);
            const double x = geometry.xOf(instant);
            QVERIFY(x >= plot.left() && x <= plot.right());
            // Within a millisecond: instants are whole milliseconds.
            QVERIFY2(std::abs(geometry.dateAt(x).msecsTo(instant)) <= 1,
                qPrintable(
                    geometry.dateAt(x).toString(Qt::ISODateWithMs) + u' ' + instant.toString(Qt::ISODateWithMs)));
            // And the other way round, to well within a pixel.
            QVERIFY(std::abs(geometry.xOf(geometry.dateAt(x)) - x) < 0.01);
        }
        // The line builder's path gives the same places as the hover's.
        QCOMPARE(geometry.xOfMSecs(window.start.addSecs(seconds / 3).toMSecsSinceEpoch()),
            geometry.xOf(window.start.addSecs(seconds / 3)));
    }

    // A position off the plot is taken at the plot's edge: a little before the window's start on
    // the left, a little after its end on the right.
    void positionsAreClampedToThePlot()
    {
        const QRectF plot(50, 10, 330, 110);
        const TimeWindow hour{noon.addSecs(-3600), noon};
        const ChartGeometry geometry(plot, hour, 1);
        QCOMPARE(geometry.dateAt(-500), geometry.dateAt(plot.left()));
        QCOMPARE(geometry.dateAt(plot.right() + 80), geometry.dateAt(plot.right()));
        QVERIFY(geometry.dateAt(plot.left()) < hour.start);
        QVERIFY(geometry.dateAt(plot.right()) > hour.end);
        // 4 of 304 points before the start, 22 after the end, of an hour.
        QCOMPARE(geometry.dateAt(plot.left()), hour.start.addMSecs(-std::llround(4.0 / 304 * 3600'000)));
        QCOMPARE(geometry.dateAt(plot.right()), hour.end.addMSecs(std::llround(22.0 / 304 * 3600'000)));
    }

    void valueToY_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("y");
        // A plot from y = 10 (top) to y = 110 (bottom), values 0 to 50.
        QTest::newRow("zero at the bottom") << 0.0 << 110.0;
        QTest::newRow("top at the top") << 50.0 << 10.0;
        QTest::newRow("half way") << 25.0 << 60.0;
        QTest::newRow("negative below the plot") << -5.0 << 120.0;
        QTest::newRow("huge, held a million heights up") << 1e300 << 110.0 - 1e6 * 100;
        QTest::newRow("infinite, held too") << std::numeric_limits<double>::infinity() << 110.0 - 1e6 * 100;
        QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity() << 110.0 + 1e6 * 100;
    }

    void valueToY()
    {
        QFETCH(double, value);
        QFETCH(double, y);
        const ChartGeometry geometry(QRectF(40, 10, 300, 100), TimeWindow{noon.addSecs(-3600), noon}, 50);
        QCOMPARE(geometry.yOf(value), y);
    }

    // A subnormal top divides an ordinary value to infinity; the painter still gets a number.
    void subnormalTopStaysFinite()
    {
        const ChartGeometry geometry(QRectF(40, 10, 300, 100), TimeWindow{noon.addSecs(-3600), noon}, 5e-324);
        QVERIFY(std::isfinite(geometry.yOf(-std::numeric_limits<double>::max())));
        QVERIFY(std::isfinite(geometry.yOf(1)));
    }

    void emptyGeometries_data()
    {
        QTest::addColumn<QRectF>("plot");
        QTest::newRow("before the first layout") << QRectF();
        QTest::newRow("no height") << QRectF(40, 10, 300, 0);
        QTest::newRow("narrower than the free ends") << QRectF(40, 10, 26, 100);
    }

    // Nothing maps to an instant where there is no room for the window.
    void emptyGeometries()
    {
        QFETCH(QRectF, plot);
        const ChartGeometry geometry(plot, TimeWindow{noon.addSecs(-3600), noon}, 1);
        QVERIFY(geometry.isEmpty());
        QVERIFY(!geometry.dateAt(plot.center().x()).isValid());
        QVERIFY(ChartGeometry().isEmpty());
    }

    // A window without length (nothing checks a window's order) puts every instant at its start
    // rather than dividing by zero.
    void windowWithoutLength()
    {
        const QRectF plot(40, 10, 300, 100);
        const ChartGeometry geometry(plot, TimeWindow{noon, noon}, 1);
        QCOMPARE(geometry.xOf(noon.addSecs(-600)), plot.left() + ChartGeometry::leadingInset);
        QCOMPARE(geometry.xOf(noon.addSecs(600)), plot.left() + ChartGeometry::leadingInset);
        const ChartGeometry reversed(plot, TimeWindow{noon, noon.addSecs(-3600)}, 1);
        QCOMPARE(reversed.xOf(noon.addSecs(-600)), plot.left() + ChartGeometry::leadingInset);
    }
};

QTEST_MAIN(TestChartGeometry)
#include "tst_chartgeometry.moc"
