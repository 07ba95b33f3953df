#include "net/Rfc3339.h"
#include "sources/TimeSeriesDecoding.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace nbr;
namespace D = nbr::TimeSeriesDecoding;

namespace {
QJsonObject object(const char *json)
{
    const auto document = QJsonDocument::fromJson(QByteArray(json));
    if (!document.isObject())
        qFatal("bad fixture: %s", json);
    return document.object();
}

QDateTime utc(int hour, int minute, int second = 0)
{
    return QDateTime(QDate(2024, 5, 1), QTime(hour, minute, second), Qt::UTC);
}

MetricQuery queryWith(double scale, std::optional<QString> groupBy = std::nullopt)
{
    MetricQuery query;
    query.metricType = QStringLiteral("run.googleapis.com/request_count");
    query.resourceType = QStringLiteral("cloud_run_revision");
    query.match = ResourceMatch::resourceLabel(QStringLiteral("service_name"));
    query.reducer = Reducer::sum;
    query.scale = scale;
    query.groupBy = std::move(groupBy);
    return query;
}

} // namespace

class TestTimeSeriesDecoding : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void rfc3339_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("instant");
        QTest::newRow("whole seconds") << "2024-05-01T12:00:00Z" << utc(12, 0);
        QTest::newRow("microseconds") << "2024-05-01T12:00:00.123456Z" << utc(12, 0).addMSecs(123);
        QTest::newRow("one fraction digit") << "2024-05-01T12:00:00.5Z" << utc(12, 0).addMSecs(500);
        QTest::newRow("positive offset") << "2024-05-01T14:30:00+02:30" << utc(12, 0);
        QTest::newRow("negative offset") << "2024-05-01T07:00:00-05:00" << utc(12, 0);
        QTest::newRow("lower-case t and z") << "2024-05-01t12:00:00z" << utc(12, 0);
        QTest::newRow("no zone") << "2024-05-01T12:00:00" << QDateTime();
        QTest::newRow("no zone, fraction") << "2024-05-01T12:00:00.250" << QDateTime();
        QTest::newRow("offset without colon") << "2024-05-01T12:00:00+0200" << QDateTime();
        QTest::newRow("space separator") << "2024-05-01 12:00:00Z" << QDateTime();
        QTest::newRow("empty fraction") << "2024-05-01T12:00:00.Z" << QDateTime();
        QTest::newRow("impossible date") << "2024-02-30T12:00:00Z" << QDateTime();
        QTest::newRow("trailing text") << "2024-05-01T12:00:00Zx" << QDateTime();
        QTest::newRow("empty") << "" << QDateTime();
    }

    void rfc3339()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, instant);
        const auto parsed = Rfc3339::parse(text);
        QCOMPARE(parsed.value_or(QDateTime()), instant);
        QCOMPARE(Rfc3339::formatSeconds(utc(12, 0).addMSecs(999)), QStringLiteral("2024-05-01T12:00:00Z"));
        // Before 1970 the fraction is dropped toward the past too.
        QCOMPARE(Rfc3339::formatSeconds(QDateTime::fromMSecsSinceEpoch(-500, Qt::UTC)),
            QStringLiteral("1969-12-31T23:59:59Z"));
        QCOMPARE(Rfc3339::formatSeconds(QDateTime::fromMSecsSinceEpoch(-1000, Qt::UTC)),
            QStringLiteral("1969-12-31T23:59:59Z"));
    }

    void numericValue_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<double>("value"); // NaN: no value
        const double none = std::nan("");
        QTest::newRow("double") << QByteArray(R"({"doubleValue": 2.5})") << 2.5;
        QTest::newRow("int64 as text") << QByteArray(R"({"int64Value": "12"})") << 12.0;
        QTest::newRow("int64 as number") << QByteArray(R"({"int64Value": 7})") << 7.0;
        QTest::newRow("int64 text not a number stops")
            << QByteArray(R"({"int64Value": "twelve", "boolValue": true})") << none;
        QTest::newRow("bool true") << QByteArray(R"({"boolValue": true})") << 1.0;
        QTest::newRow("bool false") << QByteArray(R"({"boolValue": false})") << 0.0;
        QTest::newRow("distribution") << QByteArray(R"({"distributionValue": {"count": "3", "mean": 2.5}})") << 2.5;
        QTest::newRow("distribution numeric count")
            << QByteArray(R"({"distributionValue": {"count": 3, "mean": 2.5}})") << 2.5;
        QTest::newRow("distribution count 0 text")
            << QByteArray(R"({"distributionValue": {"count": "0", "mean": 2.5}})") << none;
        QTest::newRow("distribution count 0") << QByteArray(R"({"distributionValue": {"count": 0}})") << none;
        // Google leaves zero-valued members out: no mean with a count is a mean of 0.
        QTest::newRow("distribution without mean") << QByteArray(R"({"distributionValue": {"count": "4"}})") << 0.0;
        QTest::newRow("distribution with a text mean")
            << QByteArray(R"({"distributionValue": {"count": "4", "mean": "2"}})") << none;
        QTest::newRow("distribution without count or mean") << QByteArray(R"({"distributionValue": {}})") << none;
        QTest::newRow("count text nan") << QByteArray(R"({"distributionValue": {"count": "nan", "mean": 1}})") << none;
        QTest::newRow("int64 text nan") << QByteArray(R"({"int64Value": "nan"})") << none;
        QTest::newRow("int64 text inf") << QByteArray(R"({"int64Value": "inf"})") << none;
        QTest::newRow("int64 text -inf") << QByteArray(R"({"int64Value": "-inf"})") << none;
        QTest::newRow("int64 text hex") << QByteArray(R"({"int64Value": "0x10"})") << none;
        QTest::newRow("int64 text with blanks") << QByteArray(R"({"int64Value": " 12"})") << none;
        QTest::newRow("int64 text negative")
            << QByteArray(R"({"int64Value": "-9007199254740993"})") << -9007199254740992.0;
        QTest::newRow("int64 text exponent") << QByteArray(R"({"int64Value": "1e3"})") << 1000.0;
        // Outside the signed 64-bit range an int64 is no value, not an infinity.
        QTest::newRow("int64 text 1e400") << QByteArray(R"({"int64Value": "1e400"})") << none;
        QTest::newRow("int64 text -1e400") << QByteArray(R"({"int64Value": "-1e400"})") << none;
        QTest::newRow("int64 text 1e19") << QByteArray(R"({"int64Value": "1e19"})") << none;
        QTest::newRow("int64 text largest")
            << QByteArray(R"({"int64Value": "9223372036854775807"})") << 9223372036854775807.0;
        QTest::newRow("int64 text one past the largest")
            << QByteArray(R"({"int64Value": "9223372036854775808"})") << none;
        QTest::newRow("int64 text smallest")
            << QByteArray(R"({"int64Value": "-9223372036854775808"})") << -9223372036854775808.0;
        QTest::newRow("int64 text one below the smallest")
            << QByteArray(R"({"int64Value": "-9223372036854775809"})") << none;
        QTest::newRow("int64 text with many digits")
            << QByteArray(R"({"int64Value": "123456789012345678901234567890"})") << none;
        QTest::newRow("int64 number beyond the range") << QByteArray(R"({"int64Value": 1e19})") << none;
        QTest::newRow("int64 text plus sign") << QByteArray(R"({"int64Value": "+12"})") << 12.0;
        QTest::newRow("string value") << QByteArray(R"({"stringValue": "5"})") << none;
        QTest::newRow("double as text") << QByteArray(R"({"doubleValue": "2.5"})") << none;
        QTest::newRow("empty") << QByteArray("{}") << none;
    }

    void numericValue()
    {
        QFETCH(QByteArray, json);
        QFETCH(double, value);
        const auto result = D::numericValue(object(json.constData()));
        if (std::isnan(value))
            QCOMPARE(result, std::nullopt);
        else
            QCOMPARE(result.value_or(-1), value);
    }

    void labelValue_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("value"); // null: none
        QTest::newRow("resource label") << "resource.labels.service_name"
                                        << "checkout";
        QTest::newRow("metric label") << "metric.labels.response_code_class"
                                      << "5xx";
        QTest::newRow("middle piece ignored") << "resource.whatever.service_name"
                                              << "checkout";
        QTest::newRow("empty pieces dropped") << "resource..labels.service_name"
                                              << "checkout";
        QTest::newRow("two pieces") << "resource.service_name" << QString();
        QTest::newRow("missing label") << "resource.labels.zone" << QString();
        QTest::newRow("number label") << "resource.labels.port" << QString();
        QTest::newRow("section not an object") << "kind.labels.x" << QString();
    }

    void labelValue()
    {
        QFETCH(QString, path);
        QFETCH(QString, value);
        const auto series = object(R"({"resource": {"labels": {"service_name": "checkout", "port": 8080}},
                                        "metric": {"labels": {"response_code_class": "5xx"}}, "kind": "x"})");
        QCOMPARE(D::labelValue(path, series).value_or(QString()), value);
        QCOMPARE(D::labelValue(path, series).has_value(), !value.isNull());
    }

    void parseOrdersAndScales()
    {
        // Google sends points newest first; one unreadable point and one without a zone are dropped.
        const auto page = object(R"({"timeSeries": [{"points": [
            {"interval": {"endTime": "2024-05-01T12:02:00Z"}, "value": {"int64Value": "3"}},
            {"interval": {"endTime": "2024-05-01T12:01:00.5Z"}, "value": {"doubleValue": 2}},
            {"interval": {"endTime": "2024-05-01T12:00:30"}, "value": {"doubleValue": 9}},
            {"interval": {"endTime": "2024-05-01T12:00:00Z"}, "value": {"stringValue": "x"}},
            {"interval": {"startTime": "2024-05-01T11:59:00Z"}, "value": {"doubleValue": 9}},
            {"interval": {"endTime": "2024-05-01T12:00:00Z"}, "value": {"boolValue": true}}
        ]}]})");
        const auto series = D::parse({page}, QStringLiteral("Requests"), queryWith(100));
        QCOMPARE(series.size(), 1);
        QCOMPARE(series[0].name, QStringLiteral("Requests"));
        const QList<DataPoint> expected{{utc(12, 0), 100}, {utc(12, 1).addMSecs(500), 200}, {utc(12, 2), 300}};
        QCOMPARE(series[0].points, expected);
    }

    void parseKeepsEqualInstantsInAnswerOrder()
    {
        const auto page = object(R"({"timeSeries": [{"points": [
            {"interval": {"endTime": "2024-05-01T12:01:00Z"}, "value": {"doubleValue": 1}},
            {"interval": {"endTime": "2024-05-01T12:00:00Z"}, "value": {"doubleValue": 2}},
            {"interval": {"endTime": "2024-05-01T12:01:00Z"}, "value": {"doubleValue": 3}}
        ]}]})");
        const auto points = D::parse({page}, QStringLiteral("x"), queryWith(1))[0].points;
        QCOMPARE(points[1].value, 1.0);
        QCOMPARE(points[2].value, 3.0);
    }

    void parseAcrossPages()
    {
        const auto first = object(R"({"timeSeries": [{"points": []}, {"metric": {}}]})");
        const auto none = object(R"({"nextPageToken": "x"})");
        const auto wrongType = object(R"({"timeSeries": {"points": []}})");
        const auto last = object(R"({"timeSeries": [{"points": [
            {"interval": {"endTime": "2024-05-01T12:00:00Z"}, "value": {"doubleValue": 4}}]}]})");
        const auto series = D::parse({first, none, wrongType, last}, QStringLiteral("s"), queryWith(1));
        // Series without readable points stay, as empty series; nothing is merged.
        QCOMPARE(series.size(), 3);
        QVERIFY(series[0].points.isEmpty() && series[1].points.isEmpty());
        QCOMPARE(series[2].points.size(), 1);
        QCOMPARE(series[2].name, QStringLiteral("s"));
    }

    void parseGroupsByLabel()
    {
        const auto page = object(R"({"timeSeries": [
            {"resource": {"labels": {"service_name": "web"}}, "points": []},
            {"resource": {"labels": {}}, "points": []},
            {"resource": {"labels": {"service_name": "api"}}, "points": []},
            {"resource": {"labels": {"service_name": "web"}}, "points": []}
        ]})");
        const auto series = D::parse(
            {page}, QStringLiteral("Requests"), queryWith(1, QStringLiteral("resource.labels.service_name")));
        QStringList names;
        for (const auto &one : series)
            names.append(one.name);
        QCOMPARE(names, (QStringList{"Requests", "api", "web", "web"}));

        // Names sort by code point of the composed text, not by UTF-16 unit.
        const auto labelled = [](const QString &name) {
            return QJsonObject{{"resource", QJsonObject{{"labels", QJsonObject{{"service_name", name}}}}}};
        };
        const QString emoji = QString::fromUcs4(U"\U0001F642"), privateUse(QChar(0xE000));
        const QString decomposed = QString::fromUcs4(U"e\u0301x");
        const QJsonObject mixed{{"timeSeries",
            QJsonArray{labelled(emoji), labelled(privateUse), labelled(decomposed), labelled(QStringLiteral("f"))}}};
        names.clear();
        for (const auto &one :
            D::parse({mixed}, QStringLiteral("R"), queryWith(1, QStringLiteral("resource.labels.service_name"))))
            names.append(one.name);
        QCOMPARE(names, (QStringList{"f", decomposed, privateUse, emoji}));
        // Without a groupBy the answer's order stays and every series gets the query's name.
        const auto ungrouped = D::parse({page}, QStringLiteral("Requests"), queryWith(1));
        QCOMPARE(ungrouped.size(), 4);
        QCOMPARE(ungrouped[2].name, QStringLiteral("Requests"));
    }

    void zerosAcrossAnHour()
    {
        const auto now = utc(12, 0, 30);
        const TimeWindow hour{now.addSecs(-3600), now};
        const auto zeros = D::zeros(QStringLiteral("5xx"), hour, now);
        QCOMPARE(zeros.name, QStringLiteral("5xx"));
        // From 11:01 (the first whole minute at or after 11:00:30) to 11:57 (three minutes before now).
        QCOMPARE(zeros.points.constFirst().date, utc(11, 1));
        QCOMPARE(zeros.points.constLast().date, utc(11, 57));
        QCOMPARE(zeros.points.size(), 57);
        for (const auto &point : zeros.points)
            QCOMPARE(point.value, 0.0);
        // A window that ended earlier is cut three minutes before its own end.
        const TimeWindow past{utc(9, 0), utc(10, 0)};
        QCOMPARE(D::zeros(QStringLiteral("z"), past, now).points.constLast().date, utc(9, 57));
        // Too short for the margin: no points.
        const TimeWindow tiny{now.addSecs(-200), now};
        QVERIFY(D::zeros(QStringLiteral("z"), tiny, now).points.isEmpty());
    }

    void fillingGaps_data()
    {
        QTest::addColumn<QList<int>>("ownSeconds"); // offsets from 12:00
        QTest::addColumn<QList<int>>("expectedSeconds");
        QTest::newRow("two ends") << QList<int>{0, 300} << QList<int>{0, 60, 120, 180, 240, 300};
        QTest::newRow("near points cover") << QList<int>{29, 271} << QList<int>{29, 60, 120, 180, 240, 271};
        QTest::newRow("exactly half a step does not cover")
            << QList<int>{30} << QList<int>{0, 30, 60, 120, 180, 240, 300};
        QTest::newRow("empty series") << QList<int>{} << QList<int>{0, 60, 120, 180, 240, 300};
    }

    void fillingGaps()
    {
        QFETCH(QList<int>, ownSeconds);
        QFETCH(QList<int>, expectedSeconds);
        Series series{QStringLiteral("own"), {}};
        for (int s : ownSeconds)
            series.points.append({utc(12, 0).addSecs(s), 7});
        Series zeros{QStringLiteral("zeros"), {}};
        for (int s = 0; s <= 300; s += 60)
            zeros.points.append({utc(12, 0).addSecs(s), 0});
        const auto filled = D::fillingGaps(series, zeros, 60);
        QCOMPARE(filled.name, QStringLiteral("own"));
        QList<int> seconds;
        for (const auto &point : filled.points) {
            seconds.append(int(utc(12, 0).secsTo(point.date)));
            QCOMPARE(point.value, ownSeconds.contains(seconds.constLast()) ? 7.0 : 0.0);
        }
        QCOMPARE(seconds, expectedSeconds);
    }
};

QTEST_GUILESS_MAIN(TestTimeSeriesDecoding)
#include "tst_timeseriesdecoding.moc"
