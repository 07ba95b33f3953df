// The time axis without a widget: one format per axis chosen by the range, about five labels
// whatever the width, the locale's clock and order, marks on the zone's round wall-clock times.
#include "chart/TimeAxis.h"

#include <QTest>

using namespace nbr;

Q_DECLARE_METATYPE(nbr::TimeAxis::Style)

namespace {
const QLocale us(QLocale::English, QLocale::UnitedStates);
const QLocale gb(QLocale::English, QLocale::UnitedKingdom);
const QLocale de(QLocale::German, QLocale::Germany);

QTimeZone zone(const char *id)
{
    return QTimeZone(QByteArray(id));
}

QDateTime utc(int month, int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2026, month, day), QTime(hour, minute), Qt::UTC);
}

// About the caption font: 6.5 points a character.
double measure(const QString &text)
{
    return 6.5 * double(text.size());
}

// A chart `width` wide whose plot starts 40 points in; labels may reach 2 points left of the plot
// and must stay 30 clear of the right edge (where the zone is named).
QList<TimeAxis::Label> labelsOf(const TimeWindow &window, int width, const QLocale &locale, const QTimeZone &zone)
{
    const ChartGeometry geometry(QRectF(40, 0, width - 40, 100), window, 1);
    return TimeAxis::labels(geometry, locale, zone, measure, 38, width - 30);
}

QStringList shownTexts(const QList<TimeAxis::Label> &labels)
{
    QStringList texts;
    for (const auto &label : labels) {
        if (label.shown)
            texts.append(label.text);
    }
    return texts;
}
} // namespace

class TestTimeAxis : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void styles_data()
    {
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        QTest::addColumn<TimeAxis::Style>("style");
        using S = TimeAxis::Style;
        QTest::newRow("an hour") << utc(3, 2, 11) << utc(3, 2, 12) << S::timeOfDay;
        QTest::newRow("a day exactly") << utc(3, 2, 12) << utc(3, 3, 12) << S::timeOfDay;
        // A time of day alone would repeat.
        QTest::newRow("two days exactly") << utc(3, 2, 12) << utc(3, 4, 12) << S::weekdayTime;
        QTest::newRow("a week within March") << utc(3, 9, 12) << utc(3, 16, 12) << S::weekdayDay;
        QTest::newRow("a week into December") << utc(11, 26, 12) << utc(12, 3, 12) << S::monthDay;
        QTest::newRow("30 days") << utc(3, 1, 0) << utc(3, 31, 0) << S::monthDay;
        QTest::newRow("a year and more") << utc(1, 1, 0) << utc(1, 1, 0).addDays(400) << S::monthYear;
    }

    void styles()
    {
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        QFETCH(TimeAxis::Style, style);
        QCOMPARE(TimeAxis::style({start, end}, QTimeZone::utc()), style);
    }

    // Ranges × widths × 12- and 24-hour locales × zones: the labels shown.
    void labels_data()
    {
        QTest::addColumn<TimeWindow>("window");
        QTest::addColumn<int>("width");
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QTimeZone>("zone");
        QTest::addColumn<QStringList>("texts");
        const TimeWindow hour{utc(3, 2, 11, 7), utc(3, 2, 12, 7)};
        QTest::newRow("hour, wide, en_US")
            << hour << 1200 << us << QTimeZone::utc()
            << QStringList{"11:10 AM", "11:20 AM", "11:30 AM", "11:40 AM", "11:50 AM", "12:00 PM"};
        QTest::newRow("hour, wide, en_GB") << hour << 1200 << gb << QTimeZone::utc()
                                           << QStringList{"11:10", "11:20", "11:30", "11:40", "11:50", "12:00"};
        QTest::newRow("hour, narrow, en_US")
            << hour << 300 << us << QTimeZone::utc() << QStringList{"11:20 AM", "11:40 AM"};
        QTest::newRow("hour, Berlin, de_DE") << hour << 1200 << de << zone("Europe/Berlin")
                                             << QStringList{"12:10", "12:20", "12:30", "12:40", "12:50", "13:00"};
        // A zone 45 minutes off the hour: marks on its own round minutes.
        QTest::newRow("hour, Kathmandu") << hour << 1200 << gb << zone("Asia/Kathmandu")
                                         << QStringList{"17:00", "17:10", "17:20", "17:30", "17:40", "17:50"};
        const TimeWindow day{utc(3, 1, 12, 7), utc(3, 2, 12, 7)};
        QTest::newRow("day, en_US") << day << 1200 << us << QTimeZone::utc()
                                    << QStringList{"4:00 PM", "8:00 PM", "12:00 AM", "4:00 AM", "8:00 AM"};
        QTest::newRow("day, New York") << day << 1200 << us << zone("America/New_York")
                                       << QStringList{
                                              "8:00 AM", "12:00 PM", "4:00 PM", "8:00 PM", "12:00 AM", "4:00 AM"};
        QTest::newRow("two days, en_GB") << TimeWindow{utc(3, 1, 12, 7), utc(3, 3, 12, 7)} << 1200 << gb
                                         << QTimeZone::utc()
                                         << QStringList{"Sun 16:00", "Mon 00:00", "Mon 08:00", "Mon 16:00", "Tue 00:00",
                                                "Tue 08:00"};
        const TimeWindow week{utc(3, 9, 12), utc(3, 16, 12)};
        QTest::newRow("week in one month, en_US")
            << week << 1200 << us << QTimeZone::utc() << QStringList{"Tue 10", "Thu 12", "Sat 14", "Mon 16"};
        QTest::newRow("week in one month, de_DE")
            << week << 1200 << de << QTimeZone::utc() << QStringList{"Di. 10.", "Do. 12.", "Sa. 14.", "Mo. 16."};
        // Across a month, every label names its month: never "Sat 28" beside "Dec 1".
        const TimeWindow intoDecember{utc(11, 26, 12), utc(12, 3, 12)};
        QTest::newRow("week into December, en_US")
            << intoDecember << 1200 << us << QTimeZone::utc() << QStringList{"Nov 27", "Nov 29", "Dec 1", "Dec 3"};
        QTest::newRow("week into December, narrow")
            << intoDecember << 300 << gb << QTimeZone::utc() << QStringList{"27 Nov", "29 Nov", "1 Dec"};
        // 30 days: weeks from the locale's first day (Sunday in the US, Monday in Britain).
        const TimeWindow month{utc(11, 3, 12), utc(12, 3, 12)};
        QTest::newRow("30 days, en_US") << month << 1200 << us << QTimeZone::utc()
                                        << QStringList{"Nov 8", "Nov 15", "Nov 22", "Nov 29"};
        QTest::newRow("30 days, en_GB") << month << 1200 << gb << QTimeZone::utc()
                                        << QStringList{"9 Nov", "16 Nov", "23 Nov", "30 Nov"};
        QTest::newRow("30 days, de_DE, a card's width") << month << 360 << de << zone("Europe/Berlin")
                                                        << QStringList{"9. Nov.", "16. Nov.", "23. Nov.", "30. Nov."};
        // Narrower than weeks can be labelled: fewer labels, still evenly spaced.
        QTest::newRow("30 days, de_DE, narrow")
            << month << 300 << de << zone("Europe/Berlin") << QStringList{"7. Nov.", "17. Nov.", "27. Nov."};
    }

    void labels()
    {
        QFETCH(TimeWindow, window);
        QFETCH(int, width);
        QFETCH(QLocale, locale);
        QFETCH(QTimeZone, zone);
        QFETCH(QStringList, texts);
        QCOMPARE(shownTexts(labelsOf(window, width, locale, zone)), texts);
    }

    // For every range, width, locale and zone: about five labels (fewer only where they cannot
    // fit), apart and within their room, all different, each on a round wall-clock time of the
    // zone, in the locale's clock.
    void labelRules_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QTimeZone>("zone");
        for (const auto &locale : {us, gb, de}) {
            for (const char *id : {"UTC", "Europe/Berlin", "America/New_York", "Asia/Kathmandu"}) {
                QTest::addRow("%s %s", qPrintable(locale.name()), id) << locale << zone(id);
            }
        }
    }

    void labelRules()
    {
        QFETCH(QLocale, locale);
        QFETCH(QTimeZone, zone);
        QVERIFY(zone.isValid());
        // Ends off the hour, over a change to summer time in Europe and in America, and across
        // the turn of a month and of a year.
        const QList<QDateTime> ends{utc(3, 29, 12, 7), utc(3, 8, 9, 41), utc(12, 3, 12), utc(1, 1, 0, 30).addYears(1)};
        const QList<qint64> lengths{
            600, 3600, 6 * 3600, 86400, 2 * 86400, 7 * 86400, 30 * 86400, 90 * 86400, 400 * 86400};
        for (const auto &end : ends) {
            for (const qint64 length : lengths) {
                for (const int width : {300, 420, 900, 1920}) {
                    const TimeWindow window{end.addSecs(-length), end};
                    const auto labels = labelsOf(window, width, locale, zone);
                    const QStringList texts = shownTexts(labels);
                    const QString context
                        = QStringLiteral("%1 s to %2 at %3: ").arg(length).arg(end.toString(Qt::ISODate)).arg(width)
                        + texts.join(u'|');
                    QVERIFY2(texts.size() >= 2 && texts.size() <= 8, qPrintable(context));
                    if (width >= 900)
                        QVERIFY2(texts.size() >= 4, qPrintable(context));
                    QCOMPARE(QSet<QString>(texts.cbegin(), texts.cend()).size(), texts.size());
                    const auto style = TimeAxis::style(window, zone);
                    const bool timeOfDay = style == TimeAxis::Style::timeOfDay || style == TimeAxis::Style::weekdayTime;
                    std::optional<double> previousRight;
                    for (const auto &label : labels) {
                        QVERIFY(label.instant >= window.start && label.instant <= window.end);
                        const QDateTime local = label.instant.toTimeZone(zone);
                        QCOMPARE(local.time().second(), 0);
                        if (timeOfDay)
                            QVERIFY2(local.time().minute() % 5 == 0 || length <= 600, qPrintable(context));
                        else
                            QVERIFY2(local.time() == QTime(0, 0), qPrintable(context));
                        if (!label.shown)
                            continue;
                        QVERIFY(label.x - label.width / 2 >= 38 && label.x + label.width / 2 <= width - 30);
                        if (previousRight)
                            QVERIFY2(label.x - label.width / 2 >= *previousRight + TimeAxis::gap, qPrintable(context));
                        previousRight = label.x + label.width / 2;
                        const bool twelveHour = label.text.endsWith(u"AM") || label.text.endsWith(u"PM");
                        if (timeOfDay)
                            QCOMPARE(twelveHour, locale == us);
                        else
                            QVERIFY(!twelveHour);
                    }
                }
            }
        }
    }

    // Where summer time starts, the hour that does not exist gets no mark and no hour repeats.
    void changeToSummerTime()
    {
        const QTimeZone berlin = zone("Europe/Berlin");
        // 29 March 2026: 02:00 local becomes 03:00.
        const TimeWindow night{QDateTime(QDate(2026, 3, 28), QTime(23, 30), Qt::UTC),
            QDateTime(QDate(2026, 3, 29), QTime(5, 30), Qt::UTC)};
        const auto texts = shownTexts(labelsOf(night, 1200, gb, berlin));
        QCOMPARE(texts, (QStringList{"01:00", "03:00", "04:00", "05:00", "06:00", "07:00"}));
    }

    void nothingForAnEmptyWindow()
    {
        QVERIFY(labelsOf({utc(3, 2, 12), utc(3, 2, 12)}, 900, us, QTimeZone::utc()).isEmpty());
        QVERIFY(labelsOf({utc(3, 2, 12), utc(3, 2, 11)}, 900, us, QTimeZone::utc()).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestTimeAxis)
#include "tst_timeaxis.moc"
