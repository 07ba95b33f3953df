#pragma once

#include "values/DataPoint.h"

#include <QList>
#include <QString>

#include <optional>

namespace nbr {

// One named line of a chart; points in ascending date order.
struct Series {
    QString name;
    QList<DataPoint> points;

    QString id() const { return name; }
    std::optional<DataPoint> latest() const;
    // The point closest to the date (the earliest of equally close ones), when it lies within the
    // tolerance in seconds (inclusive).
    std::optional<DataPoint> value(const QDateTime &near, double tolerance) const;

    friend bool operator==(const Series &, const Series &) = default;
};

size_t qHash(const Series &series, size_t seed = 0);

} // namespace nbr
