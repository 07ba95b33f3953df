#include "values/UnitScale.h"

#include <array>
#include <cmath>

namespace nbr::UnitScales {

namespace {
QList<UnitScale> withSuffix(QList<UnitScale> scales, const QString &after)
{
    for (auto &scale : scales)
        scale.suffix += after;
    return scales;
}

QList<UnitScale> counts()
{
    // SI letters: "2.5G/s" cannot be read as bytes the way "2.5B/s" could.
    return {{1, QString(), 0}, {1e3, QStringLiteral("k"), 1e3}, {1e6, QStringLiteral("M"), 1e6},
        {1e9, QStringLiteral("G"), 1e9}, {1e12, QStringLiteral("T"), 1e12}};
}

QList<UnitScale> bytes()
{
    return {{1, QStringLiteral(" B"), 0}, {1e3, QStringLiteral(" kB"), 1e3}, {1e6, QStringLiteral(" MB"), 1e6},
        {1e9, QStringLiteral(" GB"), 1e9}, {1e12, QStringLiteral(" TB"), 1e12}, {1e15, QStringLiteral(" PB"), 1e15},
        {1e18, QStringLiteral(" EB"), 1e18}};
}

// Seconds become minutes at two minutes; minutes become hours, and hours days, only where the
// smaller unit would need a fourth digit.
QList<UnitScale> durations(double second)
{
    return {{second, QStringLiteral(" s"), second}, {60 * second, QStringLiteral(" min"), 120 * second},
        {3600 * second, QStringLiteral(" h"), 60'000 * second},
        {86'400 * second, QStringLiteral(" d"), 3'600'000 * second}};
}

QList<UnitScale> build(MetricUnit unit)
{
    switch (unit) {
    case MetricUnit::count:
        return counts();
    case MetricUnit::perSecond:
        return withSuffix(counts(), QStringLiteral("/s"));
    case MetricUnit::percent:
        return withSuffix(counts(), QStringLiteral("%"));
    case MetricUnit::milliseconds: {
        QList<UnitScale> scales{{1, QStringLiteral(" ms"), 0}};
        return scales + durations(1000);
    }
    case MetricUnit::seconds: {
        QList<UnitScale> scales = durations(1);
        scales.first().from = 0;
        return scales;
    }
    case MetricUnit::bytes:
        return bytes();
    case MetricUnit::bytesPerSecond:
        return withSuffix(bytes(), QStringLiteral("/s"));
    }
    return counts();
}
} // namespace

const QList<UnitScale> &ladder(MetricUnit unit)
{
    static const std::array<QList<UnitScale>, 7> ladders{build(MetricUnit::count), build(MetricUnit::perSecond),
        build(MetricUnit::percent), build(MetricUnit::milliseconds), build(MetricUnit::seconds),
        build(MetricUnit::bytes), build(MetricUnit::bytesPerSecond)};
    return ladders[size_t(unit)];
}

qsizetype indexFor(MetricUnit unit, double magnitude)
{
    const auto &scales = ladder(unit);
    const double a = std::fabs(magnitude);
    qsizetype index = 0;
    while (index + 1 < scales.size() && a >= scales[index + 1].from)
        ++index;
    return index;
}

QString zeroText(MetricUnit unit)
{
    return QStringLiteral("0") + ladder(unit).constFirst().suffix;
}

} // namespace nbr::UnitScales
