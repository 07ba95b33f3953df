// The value axis's labels: one unit per axis chosen by its top, labels that always differ, zero
// as "0", and no digit the step does not need.
#include "chart/ValueAxis.h"
#include "values/UnitScale.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <cmath>
#include <limits>

using namespace nbr;

Q_DECLARE_METATYPE(nbr::MetricUnit)

namespace {
QStringList textsOf(const QList<ValueAxis::Mark> &marks)
{
    QStringList texts;
    for (const auto &mark : marks)
        texts.append(mark.text);
    return texts;
}

// The suffix of a label: what follows its number.
QString suffixOf(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^-?[0-9.]+(e-?[0-9]+)?"));
    return QString(text).remove(number);
}
} // namespace

class TestValueAxis : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void labels_data()
    {
        QTest::addColumn<MetricUnit>("unit");
        QTest::addColumn<double>("top");
        QTest::addColumn<bool>("whole");
        QTest::addColumn<QStringList>("texts");
        const auto ms = MetricUnit::milliseconds;
        QTest::newRow("latency up to 1.2 s: seconds throughout")
            << ms << 1200.0 << false << QStringList{"0", "0.25 s", "0.5 s", "0.75 s", "1 s"};
        QTest::newRow("latency up to 1.08 s")
            << ms << 1080.0 << false << QStringList{"0", "0.25 s", "0.5 s", "0.75 s", "1 s"};
        QTest::newRow("latency below a second")
            << ms << 810.0 << false << QStringList{"0", "250 ms", "500 ms", "750 ms"};
        QTest::newRow("tiny percent") << MetricUnit::percent << 0.035 << false
                                      << QStringList{"0", "0.01%", "0.02%", "0.03%"};
        QTest::newRow("percent at 100") << MetricUnit::percent << 108.0 << false
                                        << QStringList{"0", "25%", "50%", "75%", "100%"};
        QTest::newRow("empty chart") << MetricUnit::perSecond << 1.08 << false
                                     << QStringList{"0", "0.25/s", "0.5/s", "0.75/s", "1/s"};
        QTest::newRow("instances: whole steps") << MetricUnit::count << 1.08 << true << QStringList{"0", "1"};
        QTest::newRow("instances up to 10.8") << MetricUnit::count << 10.8 << true << QStringList{"0", "5", "10"};
        QTest::newRow("requests in thousands")
            << MetricUnit::perSecond << 1300.0 << false << QStringList{"0", "0.5k/s", "1k/s"};
        QTest::newRow("bytes 40 GB") << MetricUnit::bytes << 43.2e9 << false
                                     << QStringList{"0", "10 GB", "20 GB", "30 GB", "40 GB"};
        QTest::newRow("bytes per second 500 kB")
            << MetricUnit::bytesPerSecond << 540e3 << false << QStringList{"0", "200 kB/s", "400 kB/s"};
        QTest::newRow("bytes: no fraction of a byte") << MetricUnit::bytes << 1.08 << false << QStringList{"0", "1 B"};
        QTest::newRow("seconds up to 2 min 10 s: minutes")
            << MetricUnit::seconds << 130.0 << false << QStringList{"0", "0.5 min", "1 min", "1.5 min", "2 min"};
        QTest::newRow("beyond the largest scale")
            << MetricUnit::count << 5.4e16 << false << QStringList{"0", "2e16", "4e16"};
        QTest::newRow("subnormal top") << MetricUnit::perSecond << 1e-320 << false
                                       << QStringList{"0", "2.5e-321/s", "5e-321/s", "7.5e-321/s"};
        QTest::newRow("tiny rate") << MetricUnit::perSecond << 0.0043 << false
                                   << QStringList{"0", "0.001/s", "0.002/s", "0.003/s", "0.004/s"};
    }

    void labels()
    {
        QFETCH(MetricUnit, unit);
        QFETCH(double, top);
        QFETCH(bool, whole);
        QFETCH(QStringList, texts);
        QCOMPARE(textsOf(ValueAxis::marks(unit, top, whole)), texts);
    }

    // Any top in any unit: marks from 0 rising to at most the top, labels all different, one
    // unit for the whole axis, a plain "0" at the bottom, at most three significant digits.
    void anyTop_data()
    {
        QTest::addColumn<MetricUnit>("unit");
        for (const auto unit : allCases<MetricUnit>())
            QTest::newRow(qPrintable(rawValue(unit))) << unit;
    }

    void anyTop()
    {
        QFETCH(MetricUnit, unit);
        QList<double> tops{5e-324, 1e-300, 1e300, std::numeric_limits<double>::max()};
        for (int exponent = -6; exponent <= 16; ++exponent) {
            for (const double mantissa : {1.0, 1.08, 1.3, 2.2, 3.5, 5.4, 7.77, 9.99})
                tops.append(mantissa * std::pow(10.0, exponent));
        }
        for (const double top : tops) {
            for (const bool whole : {false, true}) {
                const auto marks = ValueAxis::marks(unit, top, whole);
                const QString context = QString::number(top) + u' ' + textsOf(marks).join(u'|');
                QVERIFY2(marks.size() >= 2 && marks.size() <= 12, qPrintable(context));
                QCOMPARE(marks.constFirst().value, 0.0);
                QCOMPARE(marks.constFirst().text, QStringLiteral("0"));
                QSet<QString> texts;
                QSet<QString> suffixes;
                for (qsizetype i = 0; i < marks.size(); ++i) {
                    texts.insert(marks[i].text);
                    if (i > 0) {
                        QVERIFY2(marks[i].value > marks[i - 1].value, qPrintable(context));
                        suffixes.insert(suffixOf(marks[i].text));
                        QVERIFY2(!marks[i].text.startsWith(u'-'), qPrintable(context));
                    }
                    QVERIFY2(marks[i].value <= top * (1 + 1e-9), qPrintable(context));
                    QString digits = marks[i].text;
                    digits.remove(QRegularExpression(QStringLiteral("e-?[0-9]+.*$|[^0-9]")));
                    while (digits.startsWith(u'0'))
                        digits.remove(0, 1);
                    QVERIFY2(digits.size() <= 3, qPrintable(context));
                }
                QVERIFY2(texts.size() == marks.size(), qPrintable(context));
                QVERIFY2(suffixes.size() == 1, qPrintable(context));
                if (whole && top >= 1 && top < 1000)
                    QVERIFY2(marks[1].value >= 1 && marks[1].value == std::floor(marks[1].value), qPrintable(context));
            }
        }
    }

    void notANumberHasNoAxis()
    {
        for (const double top : {0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity()})
            QVERIFY(ValueAxis::marks(MetricUnit::count, top).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestValueAxis)
#include "tst_valueaxis.moc"
