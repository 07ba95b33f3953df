#include "health/HealthTexts.h"

#include "health/BurnRate.h"
#include "values/MetricUnit.h"

#include <cmath>

namespace nbr::HealthTexts {

namespace {

QString dash()
{
    return QString::fromUtf16(UnitFormat::notANumber);
}

// How many decimals a goal in percent needs: 99.9 one, 99.95 two, 95 none. Goals are set in
// steps far coarser than 1e-6, so what remains below that is the binary fraction's noise.
int goalDecimals(double goal)
{
    const double percent = goal * 100;
    for (int decimals = 0; decimals < 4; ++decimals) {
        const double scaled = percent * std::pow(10, decimals);
        if (std::abs(scaled - std::round(scaled)) < 1e-6 * std::pow(10, decimals))
            return decimals;
    }
    return 4;
}

QString percent(double fraction, int decimals)
{
    return UnitFormat::fixed(fraction * 100, decimals) + u'%';
}

// A share of checks passed, to a tenth of a percent, that never rounds to all or nothing when it
// is not: one failure in thousands still shows, as 99.9%.
QString passedShare(const std::optional<double> &fraction)
{
    if (!fraction || !std::isfinite(*fraction))
        return dash();
    double tenths = std::round(*fraction * 1000);
    if (*fraction < 1 && tenths >= 1000)
        tenths = 999;
    if (*fraction > 0 && tenths <= 0)
        tenths = 1;
    return UnitFormat::fixed(tenths / 10, 1) + u'%';
}

} // namespace

QString goal(double goal)
{
    return percent(goal, goalDecimals(goal));
}

QString compliance(const std::optional<double> &compliance, double goal)
{
    if (!compliance || !std::isfinite(*compliance))
        return dash();
    return percent(*compliance, goalDecimals(goal) + 1);
}

QString budget(const std::optional<double> &fraction)
{
    if (!fraction || !std::isfinite(*fraction))
        return dash();
    return percent(*fraction, std::abs(*fraction) < 0.1 ? 1 : 0);
}

QString burnRate(const std::optional<double> &rate)
{
    return rate ? UnitFormat::number(*rate) : dash();
}

QString state(const ObjectiveHealth &row)
{
    if (row.error && row.numbers.isEmpty())
        return QStringLiteral("Not read");
    return title(row.state());
}

QString stateTip(const ObjectiveHealth &row)
{
    const QString rule = BurnRate::ruleText(row.objective.periodSeconds());
    if (row.error)
        return QStringLiteral("Could not be read: ") + *row.error + QStringLiteral("\n\n") + rule;
    return rule;
}

QString objectiveSummary(const ObjectiveHealth &row)
{
    return row.objective.displayName + QStringLiteral(" (") + row.service.displayName + QStringLiteral("): goal ")
        + goal(row.objective.goal) + QStringLiteral(", ") + row.objective.periodText() + QStringLiteral(", compliance ")
        + compliance(row.numbers.compliance, row.objective.goal) + QStringLiteral(", budget ")
        + budget(row.numbers.budgetRemaining) + QStringLiteral(" left, burn rate ") + burnRate(row.numbers.burnRate1h)
        + QStringLiteral(" over 1 hour and ") + burnRate(row.numbers.burnRate6h) + QStringLiteral(" over 6 hours, ")
        + state(row).toLower() + u'.';
}

QString uptimeCell(const UptimeCell &cell)
{
    const QString name = title(cell.state);
    if (cell.state == UptimeState::noData || cell.state == UptimeState::notChecked || !cell.passedOverRange)
        return name;
    return name + QStringLiteral(" \u00B7 ") + passedShare(cell.passedOverRange);
}

QString uptimeTip(const UptimeCheck &check, const QString &location, const UptimeCell &cell)
{
    QStringList lines{check.displayName + QStringLiteral(" from ") + regionTitle(location)};
    if (!check.resource.isEmpty())
        lines.append(check.resource);
    switch (cell.state) {
    case UptimeState::notChecked:
        lines.append(QStringLiteral("Not checked from this region."));
        return lines.join(u'\n');
    case UptimeState::noData:
        lines.append(QStringLiteral("Checked from this region, but Google sent no results for the range."));
        return lines.join(u'\n');
    default:
        break;
    }
    lines.append(title(cell.state));
    const auto ms
        = [](const std::optional<double> &value) { return value ? format(MetricUnit::milliseconds, *value) : dash(); };
    lines.append(QStringLiteral("Passed in the newest step: ") + passedShare(cell.latestPassed));
    lines.append(QStringLiteral("Passed over the range: ") + passedShare(cell.passedOverRange));
    lines.append(QStringLiteral("Latency: ") + ms(cell.latencyMs) + QStringLiteral(" now, ") + ms(cell.meanLatencyMs)
        + QStringLiteral(" on average"));
    return lines.join(u'\n');
}

} // namespace nbr::HealthTexts
