// How instants, ranges and zones are written: the locale's words and clock, no more precise than
// the data's step, and the zone named.
#include "time/TimeDisplay.h"
#include "time/TimeTexts.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace nbr;

namespace {
const QLocale us(QLocale::English, QLocale::UnitedStates);
const QLocale gb(QLocale::English, QLocale::UnitedKingdom);
const QLocale de(QLocale::German, QLocale::Germany);

QTimeZone zone(const char *id)
{
    return QTimeZone(QByteArray(id));
}

QDateTime utc(int month, int day, int hour, int minute, int second = 0)
{
    return QDateTime(QDate(2026, month, day), QTime(hour, minute, second), Qt::UTC);
}
} // namespace

class TestTimeTexts : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void formats_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("timeOfDay");
        QTest::addColumn<QString>("weekdayDay");
        QTest::addColumn<QString>("monthDay");
        QTest::newRow("en_US: 12-hour, month first") << us << "h:mm AP"
                                                     << "ddd d"
                                                     << "MMM d";
        QTest::newRow("en_GB: 24-hour, day first") << gb << "HH:mm"
                                                   << "ddd d"
                                                   << "d MMM";
        QTest::newRow("de_DE: a point after the day") << de << "HH:mm"
                                                      << "ddd d."
                                                      << "d. MMM";
        // The C locale's short time has seconds; labels and read-outs never do.
        QTest::newRow("C") << QLocale::c() << "HH:mm"
                           << "ddd d"
                           << "d MMM";
        QTest::newRow("fi: points as separators") << QLocale(QLocale::Finnish, QLocale::Finland) << "H.mm"
                                                  << "ddd d."
                                                  << "d. MMM";
        QTest::newRow("ko: marker first") << QLocale(QLocale::Korean, QLocale::SouthKorea) << "AP h:mm"
                                          << "ddd d."
                                          << "MMM d";
    }

    void formats()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, timeOfDay);
        QFETCH(QString, weekdayDay);
        QFETCH(QString, monthDay);
        QCOMPARE(TimeTexts::timeOfDayFormat(locale), timeOfDay);
        QCOMPARE(TimeTexts::weekdayDayFormat(locale), weekdayDay);
        QCOMPARE(TimeTexts::monthDayFormat(locale), monthDay);
    }

    void zoneNames_data()
    {
        QTest::addColumn<QTimeZone>("zone");
        QTest::addColumn<QDateTime>("at");
        QTest::addColumn<QString>("name");
        QTest::newRow("UTC") << QTimeZone::utc() << utc(1, 15, 12, 0) << "UTC";
        QTest::newRow("Berlin in winter") << zone("Europe/Berlin") << utc(1, 15, 12, 0) << "CET";
        QTest::newRow("Berlin in summer") << zone("Europe/Berlin") << utc(7, 15, 12, 0) << "CEST";
        QTest::newRow("New York") << zone("America/New_York") << utc(1, 15, 12, 0) << "EST";
        QTest::newRow("an offset without a name") << zone("Asia/Kathmandu") << utc(1, 15, 12, 0) << "UTC+5:45";
        QTest::newRow("a negative offset") << zone("America/Sao_Paulo") << utc(1, 15, 12, 0) << "UTC-3";
    }

    void zoneNames()
    {
        QFETCH(QTimeZone, zone);
        QFETCH(QDateTime, at);
        QFETCH(QString, name);
        QVERIFY(zone.isValid());
        QCOMPARE(TimeTexts::zoneName(zone, at), name);
    }

    // No finer than the step: seconds only below a minute, no time at all for steps of a day.
    void instants_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QTimeZone>("zone");
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("text");
        const QTimeZone berlin = zone("Europe/Berlin");
        QTest::newRow("en_US, minute steps") << us << QTimeZone::utc() << 60 << "3/2/26 2:05 PM UTC";
        QTest::newRow("en_US, 2 h steps: no seconds") << us << QTimeZone::utc() << 7200 << "3/2/26 2:05 PM UTC";
        QTest::newRow("en_US, day steps: the date") << us << QTimeZone::utc() << 86400 << "3/2/26 UTC";
        QTest::newRow("en_US, 30 s steps: seconds") << us << QTimeZone::utc() << 30 << "3/2/26 2:05:07 PM UTC";
        QTest::newRow("en_GB, Berlin") << gb << berlin << 300 << "02/03/2026 15:05 CET";
        QTest::newRow("de_DE, Berlin") << de << berlin << 21600 << "02.03.26 15:05 CET";
        QTest::newRow("C, 2 h steps: no seconds") << QLocale::c() << QTimeZone::utc() << 7200 << "2 Mar 2026 14:05 UTC";
        QTest::newRow("C, 30 s steps") << QLocale::c() << QTimeZone::utc() << 30 << "2 Mar 2026 14:05:07 UTC";
    }

    void instants()
    {
        QFETCH(QLocale, locale);
        QFETCH(QTimeZone, zone);
        QFETCH(int, step);
        QFETCH(QString, text);
        QCOMPARE(TimeTexts::instantInZone(utc(3, 2, 14, 5, 7), locale, zone, step), text);
        QCOMPARE(TimeTexts::instant(utc(3, 2, 14, 5, 7), locale, zone, step), text.section(u' ', 0, -2));
    }

    // The range button: the locale's clock (never a 24-hour range over a 12-hour axis), the date
    // once when both ends share it, and the zone.
    void ranges_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QTimeZone>("zone");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        QTest::addColumn<QString>("text");
        const QTimeZone berlin = zone("Europe/Berlin");
        QTest::newRow("en_US, one day") << us << QTimeZone::utc() << utc(12, 17, 14, 5) << utc(12, 17, 14, 20)
                                        << "Dec 17, 2:05 PM – 2:20 PM UTC";
        QTest::newRow("en_US, over midnight") << us << QTimeZone::utc() << utc(12, 16, 23, 5) << utc(12, 17, 1, 20)
                                              << "Dec 16, 11:05 PM – Dec 17, 1:20 AM UTC";
        QTest::newRow("en_GB, Berlin: midnight there")
            << gb << berlin << utc(12, 16, 22, 5) << utc(12, 16, 23, 20) << "16 Dec, 23:05 – 17 Dec, 00:20 CET";
        QTest::newRow("de_DE") << de << berlin << utc(12, 17, 13, 5) << utc(12, 17, 13, 20)
                               << "17. Dez., 14:05 – 14:20 CET";
    }

    void ranges()
    {
        QFETCH(QLocale, locale);
        QFETCH(QTimeZone, zone);
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        QFETCH(QString, text);
        QCOMPARE(TimeTexts::range({start, end}, locale, zone), text);
    }

    // The zone every time is shown in, kept in the settings; the computer's own unless UTC was chosen.
    void zoneChoice()
    {
        QTemporaryDir dir;
        QSettings settings(dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
        QCOMPARE(TimeDisplay::fromSettings(settings).zoneChoice, ZoneChoice::local);
        QCOMPARE(TimeDisplay::fromSettings(settings).zone(), QTimeZone::systemTimeZone());
        TimeDisplay::save(settings, ZoneChoice::utc);
        const auto chosen = TimeDisplay::fromSettings(settings, gb);
        QCOMPARE(chosen.zoneChoice, ZoneChoice::utc);
        QCOMPARE(chosen.zone(), QTimeZone::utc());
        QCOMPARE(chosen.locale, gb);
        settings.setValue(QStringLiteral("timeZone"), QStringLiteral("Mars/Olympus"));
        QCOMPARE(TimeDisplay::fromSettings(settings).zoneChoice, ZoneChoice::local);
    }
};

QTEST_GUILESS_MAIN(TestTimeTexts)
#include "tst_timetexts.moc"
