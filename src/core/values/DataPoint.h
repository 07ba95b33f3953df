#pragma once

#include <QDateTime>
#include <QHashFunctions>

namespace nbr {

// One sample of a series.
struct DataPoint {
    QDateTime date;
    double value = 0;

    friend bool operator==(const DataPoint &, const DataPoint &) = default;
};

inline size_t qHash(const DataPoint &point, size_t seed = 0)
{
    return qHashMulti(seed, point.date, point.value);
}

} // namespace nbr
