#include "values/Series.h"

#include <cmath>

namespace nbr {

std::optional<DataPoint> Series::latest() const
{
    if (points.isEmpty())
        return std::nullopt;
    return points.last();
}

std::optional<DataPoint> Series::value(const QDateTime &near, double tolerance) const
{
    const qint64 target = near.toMSecsSinceEpoch();
    const DataPoint *best = nullptr;
    qint64 bestDistance = 0;
    for (const auto &point : points) {
        const qint64 distance = std::llabs(point.date.toMSecsSinceEpoch() - target);
        if (!best || distance < bestDistance) {
            best = &point;
            bestDistance = distance;
        }
    }
    // Written so that a tolerance that is not a number finds nothing.
    if (!best || !(double(bestDistance) / 1000.0 <= tolerance))
        return std::nullopt;
    return *best;
}

size_t qHash(const Series &series, size_t seed)
{
    return qHashMulti(seed, series.name, qHashRange(series.points.cbegin(), series.points.cend()));
}

} // namespace nbr
