#include "templates/QueryModel.h"
#include "values/SeriesExport.h"

#include <QJsonArray>
#include <QTest>

#include <cmath>
#include <limits>

using namespace nbr;

namespace {
QDateTime at(int minute)
{
    return QDateTime(QDate(2026, 12, 17), QTime(14, minute), Qt::UTC);
}
} // namespace

class TestSeriesExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Two series, one with a gap and one with an instant of its own: one row per instant, in
    // time order, an empty cell where a series has no point, raw values, units in the header.
    void csvOfTwoSeries()
    {
        const QList<Series> series{
            {QStringLiteral("p95"), {{at(5), 412.5}, {at(6), 398}, {at(8), 0.1 + 0.2}}},
            {QStringLiteral("p50, median"), {{at(5), 101}, {at(7), 1e-7}, {at(8), -3}}},
        };
        QCOMPARE(SeriesExport::csv(series, MetricUnit::milliseconds),
            QStringLiteral("time (UTC),p95 (ms),\"p50, median (ms)\"\r\n"
                           "2026-12-17T14:05:00Z,412.5,101\r\n"
                           "2026-12-17T14:06:00Z,398,\r\n"
                           "2026-12-17T14:07:00Z,,1e-07\r\n"
                           "2026-12-17T14:08:00Z,0.30000000000000004,-3\r\n"));
    }

    void csvWithoutPoints()
    {
        QCOMPARE(SeriesExport::csv({{QStringLiteral("Requests"), {}}}, MetricUnit::perSecond),
            QStringLiteral("time (UTC),Requests (per second)\r\n"));
    }

    // A value that is not a finite number is no point in either form: the CSV has no "inf" or
    // "nan" where the JSON could only write null, and both carry the same instants.
    void notFiniteValuesAgree()
    {
        const double inf = std::numeric_limits<double>::infinity();
        const QList<Series> series{
            {QStringLiteral("a"), {{at(5), 1}, {at(6), inf}, {at(7), std::nan("")}}},
            {QStringLiteral("b"), {{at(6), -inf}, {at(7), 2}}},
        };
        QCOMPARE(SeriesExport::csv(series, MetricUnit::count),
            QStringLiteral("time (UTC),a (count),b (count)\r\n"
                           "2026-12-17T14:05:00Z,1,\r\n"
                           "2026-12-17T14:07:00Z,,2\r\n"));
        PanelTemplate panel;
        panel.id = QStringLiteral("p");
        const auto json = SeriesExport::json(panel, series, TimeWindow{at(0), at(30)});
        QStringList points;
        for (const auto &one : json.value(u"series").toArray()) {
            for (const auto &point : one.toObject().value(u"points").toArray()) {
                const auto value = point.toObject().value(u"value");
                QVERIFY(value.isDouble());
                points.append(point.toObject().value(u"time").toString() + u' ' + QString::number(value.toDouble()));
            }
        }
        QCOMPARE(points, (QStringList{"2026-12-17T14:05:00Z 1", "2026-12-17T14:07:00Z 2"}));
    }

    void jsonOfAPanel()
    {
        PanelTemplate panel;
        panel.id = QStringLiteral("run.latency");
        panel.title = QStringLiteral("Latency");
        panel.unit = MetricUnit::milliseconds;
        const TimeWindow window{at(0), at(30)};
        const auto json = SeriesExport::json(panel, {{QStringLiteral("p95"), {{at(5), 412.5}}}}, window);
        QCOMPARE(json.value(u"panel").toString(), QStringLiteral("run.latency"));
        QCOMPARE(json.value(u"unit").toString(), QStringLiteral("milliseconds"));
        QCOMPARE(json.value(u"alignmentSeconds").toInt(), window.alignmentSeconds());
        QCOMPARE(json.value(u"window").toObject().value(u"start").toString(), QStringLiteral("2026-12-17T14:00:00Z"));
        const auto point = json.value(u"series").toArray()[0].toObject().value(u"points").toArray()[0].toObject();
        QCOMPARE(point.value(u"time").toString(), QStringLiteral("2026-12-17T14:05:00Z"));
        QCOMPARE(point.value(u"value").toDouble(), 412.5);
    }
};

QTEST_GUILESS_MAIN(TestSeriesExport)
#include "tst_seriesexport.moc"
