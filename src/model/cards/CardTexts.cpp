#include "cards/CardTexts.h"

#include "chart/ChartMath.h"
#include "time/TimeTexts.h"

#include <cmath>

namespace nbr::CardTexts {

QString spokenInstant(const QDateTime &instant, const QLocale &locale, const QTimeZone &zone, int stepSeconds)
{
    return TimeTexts::instantInZone(instant, locale, zone, stepSeconds);
}

QString seriesSummary(
    const Series &series, MetricUnit unit, const QLocale &locale, const QTimeZone &zone, int stepSeconds)
{
    const DataPoint *lowest = nullptr;
    const DataPoint *highest = nullptr;
    for (const auto &point : series.points) {
        if (!std::isfinite(point.value))
            continue;
        if (!lowest || point.value < lowest->value)
            lowest = &point;
        if (!highest || point.value > highest->value)
            highest = &point;
    }
    const auto latest = series.latest();
    if (!latest || !lowest)
        return series.name + QStringLiteral(": no data");
    const auto at = [&](const DataPoint &point) -> QString {
        return format(unit, point.value) + QStringLiteral(" at ")
            + spokenInstant(point.date, locale, zone, stepSeconds);
    };
    return series.name + QStringLiteral(": latest ") + at(*latest) + QStringLiteral(", lowest ") + at(*lowest)
        + QStringLiteral(", highest ") + at(*highest);
}

QString stepCaption(int alignmentSeconds)
{
    return ChartMath::stepText(alignmentSeconds) + QStringLiteral(" steps");
}

QString stepExplanation(int alignmentSeconds)
{
    return QStringLiteral("Each point stands for %1 of data, aligned by the source; another tool "
                          "aligning differently shows other numbers.")
        .arg(ChartMath::stepText(alignmentSeconds));
}

} // namespace nbr::CardTexts
