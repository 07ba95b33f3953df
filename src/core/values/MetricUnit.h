#pragma once

#include "values/RawValue.h"

namespace nbr {

// The unit of a panel's values. A percent value is already in percent (0 to 100).
enum class MetricUnit { count, perSecond, percent, milliseconds, seconds, bytes, bytesPerSecond };

template <> struct RawValues<MetricUnit> {
    static constexpr std::array<const char *, 7> texts{
        "count", "perSecond", "percent", "milliseconds", "seconds", "bytes", "bytesPerSecond"};
};

// The short text of a value in the unit, as shown on a panel card and on chart axes.
QString format(MetricUnit unit, double value);

namespace UnitFormat {
// Compact number: 2.3M, 12k, 1.2k, 123, 4.4, 0.12.
QString number(double x);
// Decimal (1000-based) byte count of x rounded to whole bytes.
QString bytes(double x);
} // namespace UnitFormat

} // namespace nbr
