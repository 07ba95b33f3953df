#pragma once

#include "values/TimeWindow.h"

#include <QLocale>
#include <QTimeZone>

// How instants and ranges are written: in the locale's words, with its 12- or 24-hour clock, no
// more precisely than the data's step, and with the zone named.
namespace nbr::TimeTexts {

// The locale's short time of day without seconds: "h:mm AP" (en_US), "HH:mm" (en_GB, de_DE).
QString timeOfDayFormat(const QLocale &locale);
// Weekday and day of the month: "ddd d" ("Thu 26"); "ddd d." where the locale writes a point
// after the day ("Do. 26.").
QString weekdayDayFormat(const QLocale &locale);
// Month and day in the locale's order: "MMM d" (en_US "Dec 3"), "d MMM" (en_GB "3 Dec"),
// "d. MMM" (de_DE "3. Dez.").
QString monthDayFormat(const QLocale &locale);
// Month and year: "MMM yyyy".
QString monthYearFormat(const QLocale &locale);

// A zone's name at an instant: its abbreviation where that is a name ("UTC", "CET", "EST"), else
// its offset from UTC ("UTC+5:45" rather than "+0545").
QString zoneName(const QTimeZone &zone, const QDateTime &at);

// An instant as precisely as data in steps of `stepSeconds` tells it: the locale's short date
// and, for steps shorter than a day, the time of day to the minute (to the second only for steps
// below a minute). "3/2/26 11:45 AM" (en_US), "02/03/2026 11:45" (en_GB).
QString instant(const QDateTime &instant, const QLocale &locale, const QTimeZone &zone, int stepSeconds = 60);
// The same with the zone named: "3/2/26 11:45 AM UTC".
QString instantInZone(const QDateTime &instant, const QLocale &locale, const QTimeZone &zone, int stepSeconds = 60);

// A fixed range: "Dec 17, 2:05 PM – 2:20 PM UTC" (en_US), "17 Dec, 14:05 – 14:20 CET" (en_GB);
// the date once when both ends share it.
QString range(const TimeWindow &range, const QLocale &locale, const QTimeZone &zone);

} // namespace nbr::TimeTexts
