#include "MetricUnit.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace nbr {

namespace UnitFormat {

QString number(double x)
{
    const double a = std::fabs(x);
    if (a >= 1'000'000)
        return QString::asprintf("%.1fM", x / 1'000'000);
    if (a >= 10'000)
        return QString::asprintf("%.0fk", x / 1000);
    if (a >= 1000)
        return QString::asprintf("%.1fk", x / 1000);
    // std::round rounds halves away from zero, so this is "x is a whole number".
    if (a >= 100 || x == std::round(x))
        return QString::asprintf("%.0f", x);
    if (a >= 1)
        return QString::asprintf("%.1f", x);
    return QString::asprintf("%.2f", x);
}

QString bytes(double x)
{
    const double rounded = std::round(x);
    // 2^63 is the first double outside the signed 64-bit range.
    constexpr double limit = 9223372036854775808.0;
    if (!std::isfinite(rounded) || rounded >= limit || rounded < -limit)
        return QStringLiteral("—");
    // The C locale keeps the digits the same as every other unit's (a point, no grouping).
    return QLocale::c().formattedDataSize(qint64(rounded), 2, QLocale::DataSizeSIFormat);
}

} // namespace UnitFormat

QString format(MetricUnit unit, double value)
{
    const double a = std::fabs(value);
    switch (unit) {
    case MetricUnit::count:
        return UnitFormat::number(value);
    case MetricUnit::perSecond:
        return UnitFormat::number(value) + QStringLiteral("/s");
    case MetricUnit::percent:
        return value < 10 ? QString::asprintf("%.1f%%", value) : QString::asprintf("%.0f%%", value);
    case MetricUnit::milliseconds:
        if (a >= 1000)
            return QString::asprintf("%.2f s", value / 1000);
        return a < 10 ? QString::asprintf("%.1f ms", value) : QString::asprintf("%.0f ms", value);
    case MetricUnit::seconds:
        if (a >= 120)
            return QString::asprintf("%.0f min", value / 60);
        return a < 10 ? QString::asprintf("%.1f s", value) : QString::asprintf("%.0f s", value);
    case MetricUnit::bytes:
        return UnitFormat::bytes(value);
    case MetricUnit::bytesPerSecond:
        return UnitFormat::bytes(value) + QStringLiteral("/s");
    }
    return UnitFormat::number(value);
}

} // namespace nbr
