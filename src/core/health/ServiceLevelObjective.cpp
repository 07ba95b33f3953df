#include "health/ServiceLevelObjective.h"

#include <algorithm>

namespace nbr {

namespace {

QString lastSegment(const QString &name)
{
    return name.section(u'/', -1);
}

QString countOf(qint64 n, const char *one, const char *many)
{
    return QString::number(n) + u' ' + QString::fromLatin1(n == 1 ? one : many);
}

} // namespace

QString Service::id() const
{
    return lastSegment(name);
}

QString ServiceLevelObjective::id() const
{
    return lastSegment(name);
}

QString ServiceLevelObjective::serviceName() const
{
    const auto at = name.indexOf(QStringLiteral("/serviceLevelObjectives/"));
    return at < 0 ? QString() : name.left(at);
}

double ServiceLevelObjective::periodSeconds() const
{
    if (rollingSeconds)
        return double(*rollingSeconds);
    if (!calendarPeriod)
        return 0;
    switch (*calendarPeriod) {
    case CalendarPeriod::day:
        return 86400;
    case CalendarPeriod::week:
        return 7 * 86400;
    case CalendarPeriod::fortnight:
        return 14 * 86400;
    case CalendarPeriod::month:
        return 30 * 86400;
    }
    return 0;
}

TimeWindow ServiceLevelObjective::complianceWindow(const QDateTime &now) const
{
    QDateTime start = now.addSecs(-3600);
    if (rollingSeconds)
        start = std::min(start, now.addSecs(-*rollingSeconds));
    else if (calendarPeriod)
        start = std::min(start, calendarPeriodStart(*calendarPeriod, now));
    return {start, now};
}

QString ServiceLevelObjective::periodText() const
{
    if (calendarPeriod) {
        switch (*calendarPeriod) {
        case CalendarPeriod::day:
            return QStringLiteral("calendar day");
        case CalendarPeriod::week:
            return QStringLiteral("calendar week");
        case CalendarPeriod::fortnight:
            return QStringLiteral("calendar fortnight");
        case CalendarPeriod::month:
            return QStringLiteral("calendar month");
        }
    }
    if (!rollingSeconds)
        return {};
    const qint64 s = *rollingSeconds;
    QString span;
    if (s % 86400 == 0)
        span = countOf(s / 86400, "day", "days");
    else if (s % 3600 == 0)
        span = countOf(s / 3600, "hour", "hours");
    else if (s % 60 == 0)
        span = countOf(s / 60, "minute", "minutes");
    else
        span = countOf(s, "second", "seconds");
    return QStringLiteral("rolling ") + span;
}

QDateTime calendarPeriodStart(CalendarPeriod period, const QDateTime &now)
{
    const QDate today = now.toUTC().date();
    QDate first = today;
    switch (period) {
    case CalendarPeriod::day:
        break;
    case CalendarPeriod::week:
        first = today.addDays(1 - today.dayOfWeek());
        break;
    case CalendarPeriod::fortnight: {
        const QDate epochMonday(1970, 1, 5);
        const qint64 days = epochMonday.daysTo(today);
        // Floor division, so days before the epoch Monday fall into the right fortnight too.
        const qint64 fortnights = days >= 0 ? days / 14 : -((-days + 13) / 14);
        first = epochMonday.addDays(fortnights * 14);
        break;
    }
    case CalendarPeriod::month:
        first = QDate(today.year(), today.month(), 1);
        break;
    }
    return QDateTime(first, QTime(0, 0), Qt::UTC);
}

} // namespace nbr
