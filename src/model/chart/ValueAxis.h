#pragma once

#include "values/MetricUnit.h"

#include <QList>
#include <QString>

// The value axis of a chart: its marks and their labels, in one unit for the whole axis.
namespace nbr::ValueAxis {

struct Mark {
    double value = 0;
    QString text;
    friend bool operator==(const Mark &, const Mark &) = default;
};

// Marks from 0 to `top` at about `count` round steps of the one scale the top is written in
// (a latency axis up to 1.2 s counts 0, 0.25 s, 0.5 s, … never "750 ms" beside "1 s"). Each label
// has the digits its step needs and no more, so labels always differ (0.01 %, 0.02 %, 0.03 % under
// a top of 0.035 %); 0 reads "0". Steps of whole units only when `whole` (instances, connections)
// and for bytes. Where fixed notation would run long (beyond the unit's largest scale, or steps
// finer than 0.00001) the labels are scientific. Empty for a top that is not a positive number.
QList<Mark> marks(MetricUnit unit, double top, bool whole = false, int count = 3);

} // namespace nbr::ValueAxis
