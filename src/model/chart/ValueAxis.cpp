#include "chart/ValueAxis.h"

#include "chart/ChartMath.h"
#include "values/UnitScale.h"

#include <cmath>

namespace nbr::ValueAxis {

namespace {
// Digits after the point that write `step` exactly (0.25 needs 2); -1 when none up to 15 do (a
// subnormal step, or the top itself where no round step fits).
int decimalsOf(double step)
{
    for (int decimals = 0; decimals <= 15; ++decimals) {
        const double shifted = step * std::pow(10.0, decimals);
        if (std::round(shifted) >= 1 && std::fabs(shifted - std::round(shifted)) <= 1e-9 * shifted)
            return decimals;
    }
    return -1;
}

// Beyond this many digits after the point a label is easier read in scientific notation.
constexpr int longestFraction = 5;
} // namespace

QList<Mark> marks(MetricUnit unit, double top, bool whole, int count)
{
    if (!(top > 0) || !std::isfinite(top))
        return {};
    const auto &scales = UnitScales::ladder(unit);
    const qsizetype index = UnitScales::indexFor(unit, top);
    const UnitScale &scale = scales[index];
    const double scaledTop = top / scale.factor;
    // A fraction of a byte is no quantity either.
    const bool wholeSteps = index == 0 && (whole || unit == MetricUnit::bytes || unit == MetricUnit::bytesPerSecond);
    const QList<double> values = ChartMath::valueMarks(scaledTop, count, wholeSteps);
    QList<Mark> result;
    if (values.size() < 2)
        return result;
    const int decimals = decimalsOf(values[1] - values[0]);
    const bool scientific = scaledTop >= 1000 || decimals < 0 || decimals > longestFraction;
    for (const double value : values) {
        const double inUnit = value * scale.factor;
        QString text;
        if (value == 0)
            text = QStringLiteral("0");
        else if (scientific)
            text = UnitFormat::scientific(inUnit) + scales.constFirst().suffix;
        else
            text = UnitFormat::fixed(value, decimals) + scale.suffix;
        result.append({inUnit, text});
    }
    return result;
}

} // namespace nbr::ValueAxis
