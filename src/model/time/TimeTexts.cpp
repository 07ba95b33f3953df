#include "time/TimeTexts.h"

#include <algorithm>
#include <cstdlib>

namespace nbr::TimeTexts {

namespace {
// Whether the locale writes a point after the day of the month (de_DE "dd.MM.yy", fi "d.M.yyyy").
bool dayTakesAPoint(const QLocale &locale)
{
    return locale.dateFormat(QLocale::ShortFormat).contains(u"d.");
}

// The locale's short time, with or without seconds, and without a zone of its own: the zone is
// named once, by us. Plain string work: every hovered instant asks for it.
QString timeFormat(const QLocale &locale, bool seconds)
{
    const QString pattern = locale.timeFormat(QLocale::ShortFormat);
    QString format;
    format.reserve(pattern.size() + 3);
    bool quoted = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == u'\'')
            quoted = !quoted;
        if (!quoted && c == u't') {
            while (format.endsWith(u' '))
                format.chop(1);
            continue;
        }
        if (!quoted && c == u's') {
            // The seconds go with the separator before them.
            if (!seconds && (format.endsWith(u':') || format.endsWith(u'.')))
                format.chop(1);
            if (!seconds)
                continue;
        }
        format.append(c);
    }
    if (seconds && !pattern.contains(u's'))
        format.replace(QStringLiteral("mm"), QStringLiteral("mm:ss"));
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
    if (std::any_of(abbreviation.cbegin(), abbreviation.cend(), [](QChar c) { return c.isLetter(); }))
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
