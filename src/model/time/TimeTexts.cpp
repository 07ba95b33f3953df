#include "time/TimeTexts.h"

#include <QRegularExpression>

#include <cstdlib>

namespace nbr::TimeTexts {

namespace {
// Whether the locale writes a point after the day of the month (de_DE "dd.MM.yy", fi "d.M.yyyy").
bool dayTakesAPoint(const QLocale &locale)
{
    static const QRegularExpression dayThenPoint(QStringLiteral("d\\."));
    return locale.dateFormat(QLocale::ShortFormat).contains(dayThenPoint);
}

QString timeFormat(const QLocale &locale, bool seconds)
{
    QString format = locale.timeFormat(QLocale::ShortFormat);
    // The zone is named once, by us, not by the locale's pattern.
    static const QRegularExpression zone(QStringLiteral("\\s*t+"));
    format.remove(zone);
    if (!seconds) {
        static const QRegularExpression secondsPart(QStringLiteral("[:.]ss?"));
        format.remove(secondsPart);
    } else if (!format.contains(u's')) {
        format.replace(QStringLiteral("mm"), QStringLiteral("mm:ss"));
    }
    return format.trimmed();
}
} // namespace

QString timeOfDayFormat(const QLocale &locale)
{
    return timeFormat(locale, false);
}

QString weekdayDayFormat(const QLocale &locale)
{
    return dayTakesAPoint(locale) ? QStringLiteral("ddd d.") : QStringLiteral("ddd d");
}

QString monthDayFormat(const QLocale &locale)
{
    const QString date = locale.dateFormat(QLocale::ShortFormat);
    const qsizetype day = date.indexOf(u'd');
    const qsizetype month = date.indexOf(u'M');
    if (day >= 0 && month >= 0 && day < month)
        return dayTakesAPoint(locale) ? QStringLiteral("d. MMM") : QStringLiteral("d MMM");
    return QStringLiteral("MMM d");
}

QString monthYearFormat(const QLocale &)
{
    return QStringLiteral("MMM yyyy");
}

QString zoneName(const QTimeZone &zone, const QDateTime &at)
{
    const QString abbreviation = zone.abbreviation(at);
    static const QRegularExpression letter(QStringLiteral("\\p{L}"));
    if (abbreviation.contains(letter))
        return abbreviation;
    const int offset = zone.offsetFromUtc(at);
    if (offset == 0)
        return QStringLiteral("UTC");
    const int minutes = std::abs(offset) / 60;
    QString text = QStringLiteral("UTC") + (offset < 0 ? u'-' : u'+') + QString::number(minutes / 60);
    if (minutes % 60 != 0)
        text += u':' + QStringLiteral("%1").arg(minutes % 60, 2, 10, QLatin1Char('0'));
    return text;
}

QString instant(const QDateTime &instant, const QLocale &locale, const QTimeZone &zone, int stepSeconds)
{
    const QDateTime local = instant.toTimeZone(zone);
    const QString date = locale.toString(local.date(), QLocale::ShortFormat);
    if (stepSeconds >= 86'400)
        return date;
    return date + u' ' + locale.toString(local.time(), timeFormat(locale, stepSeconds < 60));
}

QString instantInZone(const QDateTime &when, const QLocale &locale, const QTimeZone &zone, int stepSeconds)
{
    return instant(when, locale, zone, stepSeconds) + u' ' + zoneName(zone, when);
}

QString range(const TimeWindow &range, const QLocale &locale, const QTimeZone &zone)
{
    const QDateTime start = range.start.toTimeZone(zone);
    const QDateTime end = range.end.toTimeZone(zone);
    const QString day = monthDayFormat(locale) + QStringLiteral(", ");
    const QString time = timeOfDayFormat(locale);
    return locale.toString(start, day + time) + QStringLiteral(" – ")
        + locale.toString(end, start.date() == end.date() ? time : day + time) + u' ' + zoneName(zone, range.end);
}

} // namespace nbr::TimeTexts
