#include "health/BurnRate.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace nbr::BurnRate {

namespace {

QString number(double x)
{
    // 14.4, 6, 3.36: as many decimals as the threshold needs, up to two.
    return QLocale::c().toString(std::round(x * 100) / 100, 'g', 6);
}

QString periodWords(double periodSeconds)
{
    const double days = periodSeconds / 86400;
    if (days >= 1 && std::abs(days - std::round(days)) < 1e-9)
        return days == 1 ? QStringLiteral("1 day") : QString(number(days) + QStringLiteral(" days"));
    return number(periodSeconds / 3600) + QStringLiteral(" hours");
}

} // namespace

Thresholds thresholds(double periodSeconds)
{
    if (!(periodSeconds > 0))
        return {1, 1};
    return {std::max(1.0, budgetShareOneHour * periodSeconds / 3600),
        std::max(1.0, budgetShareSixHours * periodSeconds / 21600)};
}

bool isBurningFast(const SloNumbers &numbers, double periodSeconds)
{
    if (!numbers.burnRate1h || !numbers.burnRate6h)
        return false;
    const auto limit = thresholds(periodSeconds);
    return *numbers.burnRate1h > limit.oneHour && *numbers.burnRate6h > limit.sixHours;
}

QString ruleText(double periodSeconds)
{
    const auto limit = thresholds(periodSeconds);
    return QStringLiteral("Burning fast: the burn rate is above %1 over the last hour and above %2 over the last "
                          "6 hours. For a 30-day objective that is 14.4 and 6: more than 2 % of the error budget "
                          "spent in an hour and 5 % in six hours. The thresholds scale with the objective's period "
                          "(%3 here) and are never below 1, the pace that spends the budget exactly by the period's "
                          "end.")
        .arg(number(limit.oneHour), number(limit.sixHours), periodWords(periodSeconds));
}

} // namespace nbr::BurnRate
