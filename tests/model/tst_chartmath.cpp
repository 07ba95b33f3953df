// The chart's arithmetic, without a widget: the value axis, round marks, time marks and formats,
// the curve and the reduction of many points to the plot's pixel columns.
#include "ChartSeries.h"
#include "chart/ChartMath.h"
#include "values/MetricUnit.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTimeZone>

#include <cmath>
#include <limits>

using namespace nbr;
using namespace nbr::test;

Q_DECLARE_METATYPE(nbr::MetricUnit)

class TestChartMath : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void yMax_data()
    {
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<double>("top");
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("no points") << QList<double>{} << 1.08;
        QTest::newRow("percent at 100") << QList<double>{20, 100} << 108.0;
        QTest::newRow("all negative") << QList<double>{-5, -1} << 1.0;
        QTest::newRow("all zero") << QList<double>{0, 0} << 1.0;
        QTest::newRow("infinity ignored") << QList<double>{10, inf, std::nan("")} << 10.8;
        QTest::newRow("capped") << QList<double>{1e300} << 1e300;
    }

    void yMax()
    {
        QFETCH(QList<double>, values);
        QFETCH(double, top);
        QCOMPARE(ChartMath::yMax({line(QStringLiteral("a"), values)}), top);
    }

    // The values whose texts run longest: the largest, the smallest above zero, the lowest below;
    // what is not a finite number is none of them.
    void extremes_data()
    {
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<QList<double>>("expected"); // highest, smallest positive, lowest; NaN: none
        const double none = std::nan("");
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("no points") << QList<double>{} << QList<double>{none, none, none};
        QTest::newRow("rates") << QList<double>{0.13, 0.0008, 0, 0.07} << QList<double>{0.13, 0.0008, none};
        QTest::newRow("below zero") << QList<double>{-0.25, -3, 0} << QList<double>{0, none, -3};
        QTest::newRow("not finite") << QList<double>{inf, std::nan(""), -inf, 2} << QList<double>{2, 2, none};
    }

    void extremes()
    {
        QFETCH(QList<double>, values);
        QFETCH(QList<double>, expected);
        const auto found = ChartMath::extremes({line(QStringLiteral("a"), values)});
        const auto check = [](const std::optional<double> &value, double wanted) {
            return std::isnan(wanted) ? !value.has_value() : value == wanted;
        };
        QVERIFY(check(found.highest, expected[0]));
        QVERIFY(check(found.smallestPositive, expected[1]));
        QVERIFY(check(found.lowest, expected[2]));
    }

    void xFormat()
    {
        const QLocale locale(QLocale::English, QLocale::UnitedStates);
        const TimeWindow day{noon.addSecs(-86400), noon};
        const TimeWindow twoDays{noon.addSecs(-172800), noon};
        const TimeWindow week{noon.addSecs(-604800), noon};
        QCOMPARE(ChartMath::xFormat(week, locale), QStringLiteral("ddd d"));
        QCOMPARE(ChartMath::xFormat(day, locale), QStringLiteral("h:mm AP"));
        QCOMPARE(ChartMath::xFormat(twoDays, locale), QStringLiteral("h:mm AP"));
        QCOMPARE(ChartMath::xFormat(day, QLocale(QLocale::German, QLocale::Germany)), QStringLiteral("HH:mm"));
    }

    void marksAreRoundAndFew_data()
    {
        QTest::addColumn<double>("top");
        QTest::newRow("97") << 97.0;
        QTest::newRow("1.08") << 1.08;
        QTest::newRow("108") << 108.0;
        QTest::newRow("5.2e10") << 5.2e10;
    }

    void marksAreRoundAndFew()
    {
        QFETCH(double, top);
        const auto marks = ChartMath::valueMarks(top);
        QCOMPARE(marks.constFirst(), 0.0);
        QVERIFY(marks.size() >= 3 && marks.size() <= 5);
        QVERIFY(marks.constLast() <= top);
        const double step = marks[1];
        const double mantissa = step / std::pow(10.0, std::floor(std::log10(step)));
        QVERIFY2(qFuzzyCompare(mantissa, 1.0) || qFuzzyCompare(mantissa, 2.0) || qFuzzyCompare(mantissa, 2.5)
                || qFuzzyCompare(mantissa, 5.0),
            qPrintable(QString::number(step)));

        const TimeWindow sixHours{noon.addSecs(-21600).addSecs(17), noon.addSecs(17)};
        const auto times = ChartMath::timeMarks(sixHours, QTimeZone(QByteArrayLiteral("UTC")));
        QVERIFY(times.size() >= 4 && times.size() <= 7);
        for (const auto &t : times) {
            QCOMPARE(t.toSecsSinceEpoch() % 3600, 0);
            QVERIFY(t >= sixHours.start && t <= sixHours.end);
        }
    }

    void curveNeverOvershoots()
    {
        const QList<QPointF> points{{0, 10}, {1, 80}, {2, 80}, {3, 20}, {4, 90}, {5, 91}, {6, 0}};
        const auto controls = ChartMath::monotoneControls(points);
        QCOMPARE(controls.size(), points.size() - 1);
        for (qsizetype i = 0; i < controls.size(); ++i) {
            const double low = std::min(points[i].y(), points[i + 1].y());
            const double high = std::max(points[i].y(), points[i + 1].y());
            for (const auto &c : {controls[i].first, controls[i].second}) {
                QVERIFY(c.y() >= low - 1e-9 && c.y() <= high + 1e-9);
                QVERIFY(c.x() > points[i].x() && c.x() < points[i + 1].x());
            }
        }
    }

    // Any finite top gets a few finite, rising marks in bounded time, subnormals and the largest
    // doubles included (a subnormal top once made the step 0 and the mark loop endless).
    void valueMarksForAnyTop_data() { addAnyFiniteTop(); }

    void valueMarksForAnyTop()
    {
        QFETCH(double, top);
        const auto marks = ChartMath::valueMarks(top);
        QVERIFY2(marks.size() >= 2 && marks.size() <= 12, qPrintable(QString::number(marks.size())));
        QCOMPARE(marks.constFirst(), 0.0);
        for (qsizetype i = 1; i < marks.size(); ++i) {
            QVERIFY(std::isfinite(marks[i]));
            QVERIFY(marks[i] > marks[i - 1]);
            QVERIFY(marks[i] <= top * (1 + 1e-9));
        }
    }

    // Marks whose labels the unit's formatting tells apart, each label a value within half a step
    // of its mark; whole marks for whole counts.
    void labelledValueMarks_data()
    {
        QTest::addColumn<double>("top");
        QTest::addColumn<MetricUnit>("unit");
        QTest::addColumn<bool>("whole");
        QTest::newRow("tiny rate 0.0043/s") << 0.0043 << MetricUnit::perSecond << false;
        QTest::newRow("rate 0.08/s") << 0.08 << MetricUnit::perSecond << false;
        QTest::newRow("count 10.8") << 10.8 << MetricUnit::count << true;
        QTest::newRow("instances 1.08") << 1.08 << MetricUnit::count << true;
        QTest::newRow("latency 1.55 s") << 1550.0 << MetricUnit::milliseconds << false;
        QTest::newRow("latency 1.38 s") << 1380.0 << MetricUnit::milliseconds << false;
        QTest::newRow("percent 108") << 108.0 << MetricUnit::percent << false;
        QTest::newRow("bytes 5.4 GB") << 5.4e9 << MetricUnit::bytes << false;
        QTest::newRow("seconds 130") << 130.0 << MetricUnit::seconds << false;
    }

    void labelledValueMarks()
    {
        QFETCH(double, top);
        QFETCH(MetricUnit, unit);
        QFETCH(bool, whole);
        const auto label = [unit](double value) { return format(unit, value); };
        const auto marks = ChartMath::labelledValueMarks(top, label, whole);
        QVERIFY(marks.size() >= 2);
        QSet<QString> texts;
        for (const double mark : marks)
            texts.insert(label(mark));
        QCOMPARE(texts.size(), marks.size());
        const double step = marks[1] - marks[0];
        for (const double mark : marks) {
            if (whole)
                QCOMPARE(mark, std::floor(mark));
            // The text stands for its mark, not for a neighbour half a step away nor for a rounding
            // edge (0.025 shown as "0.03").
            QVERIFY(label(mark - step / 2) != label(mark) || mark == 0);
        }
        // More than the two ends: a real scale, not the last resort.
        QVERIFY(marks.size() >= 3 || marks.constLast() < top);
        for (const double mark : marks) {
            // Not on a rounding edge: a hair either side reads the same, unless the unit changes
            // its scale there (999.9 ms is "1000 ms", 1000 ms "1.00 s").
            for (const double nudged : {mark * (1 + 1e-6), mark * (1 - 1e-6)}) {
                const QString a = label(nudged), b = label(mark);
                const bool scaleChange = a.contains(u"ms") != b.contains(u"ms") || a.endsWith(u'k') != b.endsWith(u'k');
                static const QRegularExpression number(QStringLiteral("^-?[0-9.]+"));
                const auto numberIn = [](const QString &text) { return number.match(text).captured().toDouble(); };
                if (!whole && !scaleChange && mark != 0)
                    QVERIFY2(numberIn(a) == numberIn(b) && numberIn(b) > 0, qPrintable(a + u' ' + b));
            }
            QVERIFY(mark <= top * (1 + 1e-9));
        }
    }

    void reduceToColumns_data()
    {
        QTest::addColumn<QList<QPointF>>("points");
        QTest::addColumn<QList<QPointF>>("kept");
        QTest::newRow("one point a column stays")
            << QList<QPointF>{{0.5, 1}, {1.5, 2}, {2.5, 3}} << QList<QPointF>{{0.5, 1}, {1.5, 2}, {2.5, 3}};
        QTest::newRow("first, extremes and last of a column, in order") << QList<QPointF>{{0.1, 5}, {0.2, 1}, {0.3, 4},
            {0.4, 9}, {0.5, 3}, {1.2, 6}} << QList<QPointF>{{0.1, 5}, {0.2, 1}, {0.4, 9}, {0.5, 3}, {1.2, 6}};
        QTest::newRow("a spike among many survives") << QList<QPointF>{{2.0, 5}, {2.1, 5}, {2.2, 5}, {2.3, 100},
            {2.4, 5}, {2.5, 5}, {2.6, 5}} << QList<QPointF>{{2.0, 5}, {2.3, 100}, {2.6, 5}};
        QTest::newRow("empty") << QList<QPointF>{} << QList<QPointF>{};
    }

    void reduceToColumns()
    {
        QFETCH(QList<QPointF>, points);
        QFETCH(QList<QPointF>, kept);
        QCOMPARE(ChartMath::reduceToColumns(points, 0), kept);
    }
};

QTEST_MAIN(TestChartMath)
#include "tst_chartmath.moc"
