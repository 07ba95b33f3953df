#include "values/MetricUnit.h"

#include <QLocale>

#include <cmath>
#include <cstdio>
#include <limits>

namespace nbr {

namespace {
// C's printf: fixed notation that rounds the exact binary value, ties to even (12.5 gives "12").
// QString::asprintf rounds ties away from zero and so differs on exactly representable halves.
QString printf(const char *pattern, double value)
{
    char small[64];
    const int length = std::snprintf(small, sizeof small, pattern, value);
    if (length < 0)
        return {};
    if (length < int(sizeof small))
        return QString::fromLatin1(small, length);
    QByteArray large(length + 1, Qt::Uninitialized);
    std::snprintf(large.data(), size_t(large.size()), pattern, value);
    return QString::fromLatin1(large.constData(), length);
}
} // namespace

namespace UnitFormat {

QString number(double x)
{
    const double a = std::fabs(x);
    if (a >= 1'000'000)
        return printf("%.1fM", x / 1'000'000);
    if (a >= 10'000)
        return printf("%.0fk", x / 1000);
    if (a >= 1000)
        return printf("%.1fk", x / 1000);
    // std::round rounds halves away from zero, so this is "x is a whole number".
    if (a >= 100 || x == std::round(x))
        return printf("%.0f", x);
    if (a >= 1)
        return printf("%.1f", x);
    if (a == 0 || a >= 0.005)
        return printf("%.2f", x);
    // Two decimals would print a small non-zero rate as "0.00": two significant digits instead,
    // without trailing zeros (0.004 gives "0.004", 0.0043 gives "0.0043").
    const int decimals = 1 - int(std::floor(std::log10(a)));
    if (decimals > 15)
        return printf("%.1e", x);
    const QByteArray pattern = QByteArray("%.") + QByteArray::number(decimals) + QByteArray("f");
    QString text = printf(pattern.constData(), x);
    while (text.endsWith(u'0'))
        text.chop(1);
    return text;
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
        return value < 10 ? printf("%.1f%%", value) : printf("%.0f%%", value);
    case MetricUnit::milliseconds:
        if (a >= 1000)
            return printf("%.2f s", value / 1000);
        return a < 10 ? printf("%.1f ms", value) : printf("%.0f ms", value);
    case MetricUnit::seconds:
        if (a >= 120)
            return printf("%.0f min", value / 60);
        return a < 10 ? printf("%.1f s", value) : printf("%.0f s", value);
    case MetricUnit::bytes:
        return UnitFormat::bytes(value);
    case MetricUnit::bytesPerSecond:
        return UnitFormat::bytes(value) + QStringLiteral("/s");
    }
    return UnitFormat::number(value);
}

} // namespace nbr
