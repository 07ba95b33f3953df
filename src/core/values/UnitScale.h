#pragma once

#include "values/MetricUnit.h"

#include <QList>
#include <QString>

namespace nbr {

// One way of writing a unit's values: the value divided by `factor`, followed by `suffix`
// ("1.5 kB" is 1500 bytes in the scale {1000, " kB"}). A scale is used from `from` (a magnitude
// in the unit itself) up to where the next one starts.
struct UnitScale {
    double factor = 1;
    QString suffix;
    double from = 0;
};

namespace UnitScales {

// The scales a unit is written in, smallest first: counts in k, M, G and T; durations in ms, s,
// min, h and d; bytes in decimal (1000-based) kB to EB.
const QList<UnitScale> &ladder(MetricUnit unit);
// The index into `ladder(unit)` of the scale a magnitude is written in.
qsizetype indexFor(MetricUnit unit, double magnitude);
// How zero reads in the unit: "0", "0/s", "0%", "0 ms", "0 s", "0 B", "0 B/s".
QString zeroText(MetricUnit unit);

} // namespace UnitScales
} // namespace nbr
