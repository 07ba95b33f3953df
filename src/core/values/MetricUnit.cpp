#include "values/MetricUnit.h"

#include "values/UnitScale.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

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

QString withoutTrailingZeros(QString text)
{
    if (!text.contains(u'.'))
        return text;
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

bool isByteCount(MetricUnit unit)
{
    return unit == MetricUnit::bytes || unit == MetricUnit::bytesPerSecond;
}

// Digits after the point for a magnitude `m` written in scale `scale` of the unit. Counts, rates,
// percentages, seconds and milliseconds keep the digits they always had (two significant digits
// for small numbers, whole numbers from 10 or 100); a latency in seconds or longer and a byte
// count get three significant digits.
int decimalsFor(MetricUnit unit, qsizetype scale, double m, bool whole)
{
    const auto threeDigits = [m] { return m < 10 ? 2 : m < 100 ? 1 : 0; };
    switch (unit) {
    case MetricUnit::count:
    case MetricUnit::perSecond:
        if (scale > 0)
            return m < 10 ? 1 : 0;
        return m >= 100 || whole ? 0 : m >= 1 ? 1 : 2;
    case MetricUnit::percent:
        return m < 10 ? 1 : 0;
    case MetricUnit::milliseconds:
        return scale > 0 ? threeDigits() : m < 10 ? 1 : 0;
    case MetricUnit::seconds:
        return scale > 0 ? 0 : m < 10 ? 1 : 0;
    case MetricUnit::bytes:
    case MetricUnit::bytesPerSecond:
        return scale > 0 ? threeDigits() : 0;
    }
    return 0;
}

// How many digits a number's text has before its point (none for scientific notation's mantissa
// matters: it always has one).
qsizetype integerDigits(const QString &text)
{
    qsizetype digits = 0;
    for (const QChar c : text) {
        if (c == u'.' || c == u'e')
            break;
        if (c.isDigit())
            ++digits;
    }
    return digits;
}

// Two significant digits for a small value that its usual digits would round to "0":
// 0.0043 reads "0.0043", not "0.00".
QString twoSignificant(double value)
{
    const int decimals = 1 - int(std::floor(std::log10(std::fabs(value))));
    if (decimals > 15)
        return UnitFormat::scientific(value, 2);
    return UnitFormat::fixed(value, decimals);
}
} // namespace

namespace UnitFormat {

QString fixed(double value, int decimals)
{
    const QByteArray pattern = QByteArray("%.") + QByteArray::number(std::clamp(decimals, 0, 340)) + 'f';
    QString text = withoutTrailingZeros(printf(pattern.constData(), value));
    if (text == u"-0")
        text = QStringLiteral("0");
    return text;
}

QString scientific(double value, int digits)
{
    const QByteArray pattern = QByteArray("%.") + QByteArray::number(std::clamp(digits - 1, 0, 16)) + 'e';
    const QString text = printf(pattern.constData(), value);
    const qsizetype e = text.indexOf(u'e');
    if (e < 0)
        return text;
    QString exponent = text.mid(e + 1);
    const bool negative = exponent.startsWith(u'-');
    exponent.remove(0, 1); // the sign, always written
    while (exponent.size() > 1 && exponent.startsWith(u'0'))
        exponent.remove(0, 1);
    return withoutTrailingZeros(text.left(e)) + u'e' + (negative ? QStringLiteral("-") : QString()) + exponent;
}

QString number(double x)
{
    return format(MetricUnit::count, x);
}

QString bytes(double x)
{
    return format(MetricUnit::bytes, x);
}

} // namespace UnitFormat

QString format(MetricUnit unit, double value)
{
    if (!std::isfinite(value))
        return QString::fromUtf16(UnitFormat::notANumber);
    if (isByteCount(unit)) {
        // Whole bytes; 2^63 is the first double outside the signed 64-bit range.
        value = std::round(value);
        constexpr double limit = 9223372036854775808.0;
        if (value >= limit || value < -limit)
            return QString::fromUtf16(UnitFormat::notANumber);
    }
    if (value == 0)
        return UnitScales::zeroText(unit);
    const auto &scales = UnitScales::ladder(unit);
    // std::round rounds halves away from zero, so this is "value is a whole number".
    const bool whole = value == std::round(value);
    for (qsizetype i = UnitScales::indexFor(unit, value); i < scales.size(); ++i) {
        const double m = value / scales[i].factor;
        QString text = UnitFormat::fixed(m, decimalsFor(unit, i, std::fabs(m), whole));
        if (text == u"0")
            text = twoSignificant(m);
        // Rounded up to a fourth digit: the next scale writes it ("1k", not "1000").
        if (integerDigits(text) < 4)
            return text + scales[i].suffix;
    }
    return UnitFormat::scientific(value) + scales.constFirst().suffix;
}

} // namespace nbr
