#pragma once

#include "values/RawValue.h"

namespace nbr {

// The unit of a panel's values. A percent value is already in percent (0 to 100).
enum class MetricUnit { count, perSecond, percent, milliseconds, seconds, bytes, bytesPerSecond };

template <> struct RawValues<MetricUnit> {
    static constexpr std::array<const char *, 7> texts{
        "count", "perSecond", "percent", "milliseconds", "seconds", "bytes", "bytesPerSecond"};
};

// The short text of a value in the unit, as a panel card, its legend, its read-out and its
// summary show it: at most three significant digits and never a trailing zero that claims a
// precision the rounding does not have ("1.5 kB", "40 GB", "1 s", "2.3M/s", "0.0043/s"); zero
// as `UnitScales::zeroText` ("0 B/s", never "-0"); "—" for a value that is not a finite number
// (and for bytes outside the signed 64-bit range). A larger unit takes over where the rounded
// number would need a fourth digit (999.6 reads "1k", 999.9 ms "1 s").
QString format(MetricUnit unit, double value);

namespace UnitFormat {
// What a value that is not a number reads as.
inline constexpr char16_t notANumber[] = u"—";
// Compact number: 2.3M, 12k, 1.2k, 123, 4.4, 0.12.
QString number(double x);
// Decimal (1000-based) byte count of x rounded to whole bytes: "999 B", "1.5 kB", "48 GB".
QString bytes(double x);
// Fixed notation with `decimals` digits after the point, less the trailing zeros (and the point
// when nothing follows it); zero never carries a minus. C rounding of the binary value.
QString fixed(double value, int decimals);
// Scientific notation with at most `digits` significant digits and a plain exponent: "4.8e16",
// "2.5e-301".
QString scientific(double value, int digits = 3);
} // namespace UnitFormat

} // namespace nbr
