#include "values/Comparison.h"

namespace nbr {

QString title(Comparison comparison)
{
    switch (comparison) {
    case Comparison::none:
        return QStringLiteral("None");
    case Comparison::dayBefore:
        return QStringLiteral("The day before");
    case Comparison::weekBefore:
        return QStringLiteral("The week before");
    }
    return {};
}

qint64 offsetSeconds(Comparison comparison)
{
    switch (comparison) {
    case Comparison::none:
        return 0;
    case Comparison::dayBefore:
        return 86'400;
    case Comparison::weekBefore:
        return 7 * 86'400;
    }
    return 0;
}

QString pastName(const QString &name, Comparison comparison)
{
    return name
        + (comparison == Comparison::dayBefore ? QStringLiteral(" · a day ago") : QStringLiteral(" · a week ago"));
}

TimeWindow pastWindow(const TimeWindow &window, Comparison comparison)
{
    const qint64 back = offsetSeconds(comparison);
    return {window.start.addSecs(-back), window.end.addSecs(-back)};
}

QList<Series> shiftedForward(QList<Series> past, Comparison comparison)
{
    const qint64 forward = offsetSeconds(comparison);
    for (auto &series : past) {
        series.name = pastName(series.name, comparison);
        for (auto &point : series.points)
            point.date = point.date.addSecs(forward);
    }
    return past;
}

} // namespace nbr
