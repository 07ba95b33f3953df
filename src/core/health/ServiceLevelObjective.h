#pragma once

#include "values/RawValue.h"
#include "values/TimeWindow.h"

#include <QString>

#include <optional>

namespace nbr {

// A service as Cloud Monitoring's service monitoring knows it: the thing objectives are set for.
struct Service {
    // "projects/{project}/services/{id}" as Google names it (the project may be its number).
    QString name;
    // What the user called it; the id when Google has no display name.
    QString displayName;

    // The last segment of the name.
    QString id() const;

    friend bool operator==(const Service &, const Service &) = default;
};

// A calendar period: "since the start of the current day, week, fortnight or month".
enum class CalendarPeriod { day, week, fortnight, month };

template <> struct RawValues<CalendarPeriod> {
    static constexpr std::array<const char *, 4> texts{"DAY", "WEEK", "FORTNIGHT", "MONTH"};
};

// A service-level objective: the fraction of good service wanted over a rolling or calendar period.
struct ServiceLevelObjective {
    // "projects/{project}/services/{service}/serviceLevelObjectives/{id}"
    QString name;
    QString displayName;
    // 0 < goal < 1: 0.999 asks for 99.9 % good service.
    double goal = 0;
    // Exactly one of the two is present.
    std::optional<qint64> rollingSeconds;
    std::optional<CalendarPeriod> calendarPeriod;

    QString id() const;
    // The name of the service it belongs to (the name up to "/serviceLevelObjectives/").
    QString serviceName() const;
    // The period's length in seconds; a calendar month counts as 30 days, a fortnight as 14.
    double periodSeconds() const;
    // The span its numbers are read over at `now`: the rolling period up to now, or the current
    // calendar period (in UTC) so far, but at least the last hour so a new period has a point.
    TimeWindow complianceWindow(const QDateTime &now) const;
    // "rolling 30 days", "rolling 12 hours", "calendar month", …
    QString periodText() const;

    friend bool operator==(const ServiceLevelObjective &, const ServiceLevelObjective &) = default;
};

// The first instant of the calendar period (in UTC) that contains `now`. Weeks begin on Monday;
// fortnights are counted in pairs of weeks from Monday 1970-01-05.
QDateTime calendarPeriodStart(CalendarPeriod period, const QDateTime &now);

} // namespace nbr
