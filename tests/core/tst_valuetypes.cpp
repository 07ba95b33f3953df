#include "values/ConsoleLink.h"
#include "values/Error.h"
#include "values/MetricUnit.h"
#include "values/Resource.h"
#include "values/Series.h"
#include "values/TimeWindow.h"
#include "values/WindowPreset.h"

#include "values/TextOrder.h"
#include "values/UnitScale.h"

#include <QJsonDocument>
#include <QRegularExpression>

#include <QTest>

#include <cmath>
#include <limits>

using namespace nbr;

Q_DECLARE_METATYPE(nbr::MetricUnit)
Q_DECLARE_METATYPE(nbr::Resource)

namespace {
bool isByteCount(MetricUnit unit)
{
    return unit == MetricUnit::bytes || unit == MetricUnit::bytesPerSecond;
}

QDateTime at(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
}
} // namespace

class TestValueTypes : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A resource's console page; names from Google's answers stay one path segment each.
    void consoleLinks_data()
    {
        QTest::addColumn<Resource>("resource");
        QTest::addColumn<QString>("url");
        const QString p = QStringLiteral("shop-prod");
        QTest::newRow("database") << Resource(ResourceKind::cloudSQL, p, "orders", QStringLiteral("shop-prod:orders"))
                                  << "https://console.cloud.google.com/sql/instances/orders/overview?project=shop-prod";
        QTest::newRow("bucket") << Resource(ResourceKind::bucket, p, "images")
                                << "https://console.cloud.google.com/storage/browser/images?project=shop-prod";
        QTest::newRow("api")
            << Resource(ResourceKind::api, p, "pubsub.googleapis.com")
            << "https://console.cloud.google.com/apis/api/pubsub.googleapis.com/metrics?project=shop-prod";
        QTest::newRow("service: the list") << Resource(ResourceKind::cloudRun, p, "checkout")
                                           << "https://console.cloud.google.com/run?project=shop-prod";
        QTest::newRow("a name that would be a path") << Resource(ResourceKind::bucket, p, "../../billing?x=1#y")
                                                     << "https://console.cloud.google.com/storage/browser/"
                                                        "..%2F..%2Fbilling%3Fx%3D1%23y?project=shop-prod";
    }

    void consoleLinks()
    {
        QFETCH(Resource, resource);
        QFETCH(QString, url);
        QCOMPARE(consoleURL(resource).toString(QUrl::FullyEncoded), url);
    }

    void resourceKindTexts()
    {
        QCOMPARE(allCases<ResourceKind>().size(), 6u);
        QCOMPARE(rawValue(ResourceKind::instanceGroup), QStringLiteral("instanceGroup"));
        QCOMPARE(displayName(ResourceKind::cloudSQL), QStringLiteral("Cloud SQL database"));
        QCOMPARE(pluralName(ResourceKind::cloudSQL), QStringLiteral("Databases"));
        QCOMPARE(systemImage(ResourceKind::api), QStringLiteral("point.3.connected.trianglepath.dotted"));
        QCOMPARE(pluralName(ResourceKind::cloudRun), QStringLiteral("Cloud Run"));
        for (auto kind : allCases<ResourceKind>())
            QCOMPARE(fromRawValue<ResourceKind>(rawValue(kind)), kind);
        QCOMPARE(fromRawValue<ResourceKind>(u"CloudRun"), std::nullopt);
        QCOMPARE(fromRawValue<ResourceKind>(u""), std::nullopt);
    }

    void resourceMatchValueAndID()
    {
        const Resource plain(ResourceKind::cloudSQL, QStringLiteral("shop"), QStringLiteral("orders-db"));
        QCOMPARE(plain.matchValue, QStringLiteral("orders-db"));
        const Resource matched(ResourceKind::cloudSQL, QStringLiteral("shop"), QStringLiteral("orders-db"),
            QStringLiteral("shop:orders-db"));
        QCOMPARE(matched.matchValue, QStringLiteral("shop:orders-db"));
        QVERIFY(plain != matched);
        const Resource run(ResourceKind::cloudRun, QStringLiteral("demo-shop-prod"), QStringLiteral("checkout-api"));
        QCOMPARE(run.id(), QStringLiteral("demo-shop-prod/cloudRun/checkout-api"));
    }

    void resourceDetail_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("detail");
        QTest::newRow("postgres") << "postgresql"
                                  << "PostgreSQL";
        QTest::newRow("mysql") << "mysql"
                               << "MySQL";
        QTest::newRow("capitals are not the raw value") << "PostgreSQL"
                                                        << "";
        QTest::newRow("unknown engine") << "sqlserver"
                                        << "";
        QTest::newRow("no label") << QString() << "";
    }

    void resourceDetail()
    {
        QFETCH(QString, engine);
        QFETCH(QString, detail);
        Labels labels;
        if (!engine.isNull())
            labels.insert(QStringLiteral("engine"), engine);
        const Resource db(ResourceKind::cloudSQL, QStringLiteral("p"), QStringLiteral("db"), std::nullopt, labels);
        QCOMPARE(db.detail().value_or(QString()), detail);
    }

    void resourceJsonRoundTrip()
    {
        const Resource db(ResourceKind::cloudSQL, QStringLiteral("shop"), QStringLiteral("orders-db"),
            QStringLiteral("shop:orders-db"), {{QStringLiteral("engine"), QStringLiteral("mysql")}});
        const auto json = db.toJson();
        QCOMPARE(json.value(u"kind").toString(), QStringLiteral("cloudSQL"));
        QCOMPARE(Resource::fromJson(json), db);
        QCOMPARE(qHash(Resource::fromJson(json)), qHash(db));

        auto missing = json;
        missing.remove(QStringLiteral("labels"));
        QVERIFY_THROWS_EXCEPTION(DecodingError, Resource::fromJson(missing));
        auto badKind = json;
        badKind.insert(QStringLiteral("kind"), QStringLiteral("vm"));
        QVERIFY_THROWS_EXCEPTION(DecodingError, Resource::fromJson(badKind));
    }

    void format_data()
    {
        QTest::addColumn<MetricUnit>("unit");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        const auto count = MetricUnit::count;
        QTest::newRow("count millions") << count << 2345678.0 << "2.3M";
        QTest::newRow("count giga") << count << 48e9 << "48G";
        QTest::newRow("count tens of thousands") << count << 12345.0 << "12k";
        QTest::newRow("count thousands") << count << 1234.0 << "1.2k";
        QTest::newRow("count 1000") << count << 1000.0 << "1k";
        QTest::newRow("count negative thousands") << count << -2500.0 << "-2.5k";
        QTest::newRow("count rounds up to 10k") << count << 9999.96 << "10k";
        QTest::newRow("count hundreds") << count << 123.4 << "123";
        QTest::newRow("count 999.6 rounds into thousands") << count << 999.6 << "1k";
        QTest::newRow("count 999") << count << 999.0 << "999";
        QTest::newRow("count whole") << count << 42.0 << "42";
        QTest::newRow("count zero") << count << 0.0 << "0";
        QTest::newRow("count one") << count << 1.0 << "1";
        QTest::newRow("count 99.5") << count << 99.5 << "99.5";
        QTest::newRow("count 99.96") << count << 99.96 << "100";
        QTest::newRow("count 4.36") << count << 4.36 << "4.4";
        QTest::newRow("count 0.5") << count << 0.5 << "0.5";
        QTest::newRow("count 0.123") << count << 0.123 << "0.12";
        // A small non-zero value keeps two significant digits instead of reading as "0.00".
        QTest::newRow("count 0.004") << count << 0.004 << "0.004";
        QTest::newRow("count 0.0043") << count << 0.0043 << "0.0043";
        QTest::newRow("count -0.004") << count << -0.004 << "-0.004";
        QTest::newRow("count 0.000123") << count << 0.000123 << "0.00012";
        QTest::newRow("count 0.005") << count << 0.005 << "0.01";
        QTest::newRow("count subnormal") << count << 5e-324 << "4.9e-324";
        QTest::newRow("per second tiny rate") << MetricUnit::perSecond << 0.0043 << "0.0043/s";
        QTest::newRow("count -0.25") << count << -0.25 << "-0.25";
        QTest::newRow("per second") << MetricUnit::perSecond << 42.0 << "42/s";
        QTest::newRow("per second fraction") << MetricUnit::perSecond << 0.04 << "0.04/s";
        QTest::newRow("percent small") << MetricUnit::percent << 5.27 << "5.3%";
        QTest::newRow("percent large") << MetricUnit::percent << 87.6 << "88%";
        QTest::newRow("percent negative") << MetricUnit::percent << -3.0 << "-3%";
        QTest::newRow("percent ten") << MetricUnit::percent << 10.0 << "10%";
        QTest::newRow("ms small") << MetricUnit::milliseconds << 4.56 << "4.6 ms";
        QTest::newRow("ms medium") << MetricUnit::milliseconds << 310.0 << "310 ms";
        QTest::newRow("ms to seconds") << MetricUnit::milliseconds << 1530.0 << "1.53 s";
        QTest::newRow("ms rounds into seconds") << MetricUnit::milliseconds << 999.9 << "1 s";
        QTest::newRow("ms negative seconds") << MetricUnit::milliseconds << -1500.0 << "-1.5 s";
        QTest::newRow("s small") << MetricUnit::seconds << 4.56 << "4.6 s";
        QTest::newRow("s medium") << MetricUnit::seconds << 95.0 << "95 s";
        QTest::newRow("s 119.6") << MetricUnit::seconds << 119.6 << "120 s";
        QTest::newRow("s 120") << MetricUnit::seconds << 120.0 << "2 min";
        QTest::newRow("s 600") << MetricUnit::seconds << 600.0 << "10 min";
        QTest::newRow("s 7260") << MetricUnit::seconds << 7260.0 << "121 min";
        // C printf rounding of the exact binary value: exact halves go to the even digit.
        QTest::newRow("count tie 12500") << count << 12500.0 << "12k";
        QTest::newRow("count tie 1250") << count << 1250.0 << "1.2k";
        QTest::newRow("count tie 0.125") << count << 0.125 << "0.12";
        QTest::newRow("count tie 2.5M") << count << 2250000.0 << "2.2M";
        QTest::newRow("count 0.135 is below the half") << count << 0.135 << "0.14";
        QTest::newRow("s tie 150") << MetricUnit::seconds << 150.0 << "2 min";
        QTest::newRow("percent tie 12.5") << MetricUnit::percent << 12.5 << "12%";
        QTest::newRow("ms tie 4.25") << MetricUnit::milliseconds << 4.25 << "4.2 ms";
        QTest::newRow("bytes small") << MetricUnit::bytes << 999.0 << "999 B";
        QTest::newRow("bytes rounded to whole") << MetricUnit::bytes << 999.4 << "999 B";
        QTest::newRow("bytes decimal kilo") << MetricUnit::bytes << 1500.0 << "1.5 kB";
        QTest::newRow("bytes giga") << MetricUnit::bytes << 48e9 << "48 GB";
        QTest::newRow("bytes per second") << MetricUnit::bytesPerSecond << 1.1e6 << "1.1 MB/s";
        QTest::newRow("bytes not finite") << MetricUnit::bytes << std::numeric_limits<double>::infinity() << "—";
        QTest::newRow("bytes beyond 64 bits") << MetricUnit::bytes << 1e19 << "—";
    }

    void format()
    {
        QFETCH(MetricUnit, unit);
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(nbr::format(unit, value), text);
    }

    // Every unit at every size: zero and a negative zero, values that are not numbers, tiny and
    // huge values, and the edges where rounding moves a value into the next scale.
    void valueTexts_data()
    {
        QTest::addColumn<MetricUnit>("unit");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        const double inf = std::numeric_limits<double>::infinity();
        const double nan = std::nan("");
        const auto count = MetricUnit::count;
        const auto rate = MetricUnit::perSecond;
        const auto percent = MetricUnit::percent;
        const auto ms = MetricUnit::milliseconds;
        const auto s = MetricUnit::seconds;
        const auto bytes = MetricUnit::bytes;
        const auto bytesRate = MetricUnit::bytesPerSecond;

        // Zero reads as zero in the unit, never with a minus or false decimals.
        QTest::newRow("zero count") << count << 0.0 << "0";
        QTest::newRow("zero rate") << rate << 0.0 << "0/s";
        QTest::newRow("zero percent") << percent << 0.0 << "0%";
        QTest::newRow("zero ms") << ms << 0.0 << "0 ms";
        QTest::newRow("zero s") << s << 0.0 << "0 s";
        QTest::newRow("zero bytes") << bytes << 0.0 << "0 B";
        QTest::newRow("zero bytes per second") << bytesRate << 0.0 << "0 B/s";
        QTest::newRow("-0 count") << count << -0.0 << "0";
        QTest::newRow("-0 percent") << percent << -0.0 << "0%";
        QTest::newRow("-0 ms") << ms << -0.0 << "0 ms";
        QTest::newRow("-0 bytes per second") << bytesRate << -0.0 << "0 B/s";
        QTest::newRow("bytes rounding to -0") << bytes << -0.3 << "0 B";

        // Not a number, either sign of infinity: a dash in every unit.
        for (const auto unit : allCases<MetricUnit>()) {
            for (const double v : {nan, inf, -inf})
                QTest::addRow("%s %g", qPrintable(rawValue(unit)), v) << unit << v << "—";
        }

        // Tiny: never "0" for a value that is not zero.
        QTest::newRow("tiny percent") << percent << 0.035 << "0.035%";
        QTest::newRow("tiny percent, negative") << percent << -0.0043 << "-0.0043%";
        QTest::newRow("tiny ms") << ms << 0.004 << "0.004 ms";
        QTest::newRow("tiny s") << s << 0.0123 << "0.012 s";
        QTest::newRow("tiny rate") << rate << 1e-9 << "0.000000001/s";
        QTest::newRow("subnormal percent") << percent << 5e-324 << "4.9e-324%";
        QTest::newRow("tiny bytes round to whole") << bytes << 0.4 << "0 B";

        // Three significant digits at most, no trailing zeros, one larger scale after another.
        QTest::newRow("rate 999999 reads 1M") << rate << 999'999.0 << "1M/s";
        QTest::newRow("rate 123456") << rate << 123'456.0 << "123k/s";
        QTest::newRow("count tera") << count << 2.5e12 << "2.5T";
        QTest::newRow("count beyond tera") << count << 4.8e16 << "4.8e16";
        QTest::newRow("count huge") << count << 1e300 << "1e300";
        QTest::newRow("count largest double") << count << std::numeric_limits<double>::max() << "1.8e308";
        QTest::newRow("percent thousands") << percent << 1234.0 << "1.2k%";
        QTest::newRow("percent below -10") << percent << -123.4 << "-123%";
        QTest::newRow("ms 1 s") << ms << 1000.0 << "1 s";
        QTest::newRow("ms 12.345 s") << ms << 12'345.0 << "12.3 s";
        QTest::newRow("ms 60 s") << ms << 60'000.0 << "60 s";
        QTest::newRow("ms 119.96 s") << ms << 119'960.0 << "120 s";
        QTest::newRow("ms 2.5 min") << ms << 150'000.0 << "2.5 min";
        QTest::newRow("ms 16.7 h") << ms << 60'000'000.0 << "16.7 h";
        QTest::newRow("ms 41.7 d") << ms << 3.6e9 << "41.7 d";
        QTest::newRow("ms beyond days") << ms << 1e14 << "1e14 ms";
        QTest::newRow("s 999.4 min") << s << 59'964.0 << "999 min";
        QTest::newRow("s 999.6 min reads hours") << s << 59'976.0 << "17 h";
        QTest::newRow("s days") << s << 4e6 << "46 d";
        QTest::newRow("bytes 500 kB") << bytes << 500'000.0 << "500 kB";
        QTest::newRow("bytes 40 GB") << bytes << 40e9 << "40 GB";
        QTest::newRow("bytes 12.35 MB") << bytes << 12'345'678.0 << "12.3 MB";
        QTest::newRow("bytes 999.5 reads 1 kB") << bytes << 999.5 << "1 kB";
        QTest::newRow("bytes 999.5 kB reads 1 MB") << bytes << 999'500.0 << "1 MB";
        QTest::newRow("bytes per second 500 kB") << bytesRate << 500'000.0 << "500 kB/s";
        QTest::newRow("bytes largest 64-bit") << bytes << 9.2e18 << "9.2 EB";
        QTest::newRow("bytes negative") << bytes << -1500.0 << "-1.5 kB";
    }

    void valueTexts()
    {
        QFETCH(MetricUnit, unit);
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(nbr::format(unit, value), text);
    }

    // Over many magnitudes, for every unit: at most three significant digits, no trailing zero
    // after a point, no minus on a zero, and the value within half a unit of the last digit shown
    // (the text claims no precision it does not have).
    void valueTextsAreHonest_data()
    {
        QTest::addColumn<MetricUnit>("unit");
        for (const auto unit : allCases<MetricUnit>())
            QTest::newRow(qPrintable(rawValue(unit))) << unit;
    }

    void valueTextsAreHonest()
    {
        QFETCH(MetricUnit, unit);
        static const QRegularExpression shape(QStringLiteral("^(-?)([0-9]+)(?:\\.([0-9]+))?(?:e(-?[0-9]+))?(.*)$"));
        for (int exponent = -8; exponent <= 17; ++exponent) {
            for (const double mantissa : {1.0, 1.234, 2.5, 4.56, 9.995, 9.9996, 99.95, 119.6, 999.5, 999.96}) {
                for (const double sign : {1.0, -1.0}) {
                    const double value = sign * mantissa * std::pow(10.0, exponent);
                    const QString text = nbr::format(unit, value);
                    if (isByteCount(unit) && std::fabs(value) >= 9223372036854775808.0) {
                        QCOMPARE(text, QStringLiteral("—")); // no byte count that large
                        continue;
                    }
                    const auto match = shape.match(text);
                    QVERIFY2(match.hasMatch(), qPrintable(text));
                    const QString fraction = match.captured(3);
                    QVERIFY2(!fraction.endsWith(u'0'), qPrintable(text));
                    QString digits = match.captured(2) + fraction;
                    while (digits.startsWith(u'0'))
                        digits.remove(0, 1);
                    QVERIFY2(digits.size() <= 3 || digits.isEmpty(), qPrintable(text));
                    // The scale the suffix names, and the place of the last digit.
                    const QString suffix = match.captured(5);
                    double factor = 0;
                    for (const auto &scale : UnitScales::ladder(unit)) {
                        if (scale.suffix == suffix)
                            factor = scale.factor;
                    }
                    if (digits.isEmpty()) { // zero: only bytes round a non-zero value to it
                        QVERIFY2(isByteCount(unit) && std::fabs(value) < 0.5, qPrintable(text));
                        QVERIFY2(match.captured(1).isEmpty(), qPrintable(text));
                        continue;
                    }
                    QVERIFY2(factor > 0, qPrintable(text));
                    QCOMPARE(match.captured(1).isEmpty(), value > 0);
                    const int power = match.captured(4).toInt() - int(fraction.size());
                    const double shown = text.left(text.size() - suffix.size()).toDouble() * factor;
                    const double halfDigit = 0.5 * std::pow(10.0, power) * factor;
                    QVERIFY2(std::fabs(shown - value) <= halfDigit * (1 + 1e-9) + (isByteCount(unit) ? 0.5 : 0),
                        qPrintable(QString::number(value, 'g', 17) + u' ' + text));
                }
            }
        }
    }

    void seriesLatest()
    {
        Series series{QStringLiteral("Requests"), {}};
        QCOMPARE(series.id(), QStringLiteral("Requests"));
        QCOMPARE(series.latest(), std::nullopt);
        series.points = {{at(0), 1}, {at(60), 2}};
        QCOMPARE(series.latest()->value, 2.0);
    }

    void seriesValueNear_data()
    {
        QTest::addColumn<qint64>("target");
        QTest::addColumn<double>("tolerance");
        QTest::addColumn<double>("expected"); // NaN: no point
        const double none = std::nan("");
        QTest::newRow("exact, zero tolerance") << qint64(60) << 0.0 << 2.0;
        QTest::newRow("off by one, zero tolerance") << qint64(61) << 0.0 << none;
        QTest::newRow("closest wins") << qint64(100) << 60.0 << 3.0;
        QTest::newRow("tie goes to the earlier point") << qint64(90) << 60.0 << 2.0;
        QTest::newRow("tolerance inclusive") << qint64(150) << 30.0 << 3.0;
        QTest::newRow("just outside tolerance") << qint64(151) << 30.0 << none;
        QTest::newRow("far away") << qint64(100000) << 60.0 << none;
        QTest::newRow("tolerance not a number") << qint64(60) << none << none;
        QTest::newRow("infinite tolerance") << qint64(100000) << std::numeric_limits<double>::infinity() << 3.0;
    }

    void seriesValueNear()
    {
        QFETCH(qint64, target);
        QFETCH(double, tolerance);
        QFETCH(double, expected);
        const Series series{QStringLiteral("s"), {{at(0), 1}, {at(60), 2}, {at(120), 3}}};
        const auto point = series.value(at(target), tolerance);
        if (std::isnan(expected))
            QCOMPARE(point, std::nullopt);
        else
            QCOMPARE(point->value, expected);
        QCOMPARE(Series{}.value(at(0), 1e9), std::nullopt);
    }

    // Lists sort by code point of the canonically composed text.
    void textOrder_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("order"); // -1: a first, 0: equal, 1: b first
        QTest::newRow("ascii") << "api"
                               << "web" << -1;
        QTest::newRow("emoji after private use") << QString::fromUcs4(U"\U0001F642") << QString(QChar(0xE000)) << 1;
        QTest::newRow("accent composes before comparing") << QString::fromUcs4(U"e\u0301x") << "f" << 1;
        QTest::newRow("canonically equal") << QString::fromUcs4(U"\u00e9") << QString::fromUcs4(U"e\u0301") << 0;
        QTest::newRow("prefix first") << "web"
                                      << "web-2" << -1;
    }

    void textOrder()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        QCOMPARE(TextOrder::less(a, b), order < 0);
        QCOMPARE(TextOrder::less(b, a), order > 0);
    }

    void alignmentSeconds_data()
    {
        QTest::addColumn<double>("durationSeconds");
        QTest::addColumn<int>("step");
        QTest::newRow("hour1") << 3600.0 << 60;
        QTest::newRow("hours6") << 21600.0 << 300;
        QTest::newRow("day1") << 86400.0 << 900;
        QTest::newRow("days7") << 604800.0 << 7200;
        QTest::newRow("days30") << 2592000.0 << 21600;
        QTest::newRow("ten minutes") << 600.0 << 60;
        QTest::newRow("one second") << 1.0 << 60;
        QTest::newRow("just over two hours") << 7201.0 << 120;
        QTest::newRow("ninety days") << 90.0 * 86400 << 86400;
        QTest::newRow("twenty years") << 20.0 * 365 * 86400 << 86400;
        QTest::newRow("empty window") << 0.0 << 60;
        QTest::newRow("reversed window") << -3600.0 << 60;
    }

    void alignmentSeconds()
    {
        QFETCH(double, durationSeconds);
        QFETCH(int, step);
        const auto start = at(1'700'000'000);
        const TimeWindow window{start, start.addMSecs(qint64(durationSeconds * 1000))};
        QCOMPARE(window.duration(), durationSeconds);
        QCOMPARE(window.alignmentSeconds(), step);
    }

    void timeWindowJson()
    {
        const TimeWindow window{at(1'700'000'000).addMSecs(500), at(1'700'003'600)};
        const auto json = window.toJson();
        // Seconds since 2001-01-01, the documents' instant form.
        QCOMPARE(json.value(u"end").toDouble(), 1'700'003'600.0 - 978'307'200.0);
        QCOMPARE(TimeWindow::fromJson(json), window);
        QVERIFY_THROWS_EXCEPTION(DecodingError, TimeWindow::fromJson(QJsonObject{{QStringLiteral("start"), 1}}));
    }

    void presets()
    {
        const auto cases = allCases<WindowPreset>();
        QCOMPARE(cases.size(), 5u);
        QCOMPARE(cases.front(), WindowPreset::hour1);
        QCOMPARE(title(WindowPreset::hours6), QStringLiteral("Last 6 hours"));
        QCOMPARE(title(WindowPreset::days30), QStringLiteral("Last 30 days"));
        QCOMPARE(seconds(WindowPreset::days7), 604800.0);
        QCOMPARE(rawValue(WindowPreset::day1), QStringLiteral("day1"));
        QCOMPARE(fromRawValue<WindowPreset>(u"days30"), WindowPreset::days30);
        QCOMPARE(fromRawValue<WindowPreset>(u"days31"), std::nullopt);
        const auto now = at(1'800'000'000);
        const auto day = window(WindowPreset::day1, now);
        QCOMPARE(day.end, now);
        QCOMPARE(day.start, at(1'800'000'000 - 86400));
        QCOMPARE(qHash(WindowPreset::day1), qHash(QStringLiteral("day1")));
    }
};

QTEST_GUILESS_MAIN(TestValueTypes)
#include "tst_valuetypes.moc"
