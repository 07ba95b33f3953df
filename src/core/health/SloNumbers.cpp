#include "health/SloNumbers.h"

#include "health/BurnRate.h"

namespace nbr {

SloState sloState(const ServiceLevelObjective &objective, const SloNumbers &numbers)
{
    if (numbers.budgetRemaining && *numbers.budgetRemaining <= 0)
        return SloState::exhausted;
    if (BurnRate::isBurningFast(numbers, objective.periodSeconds()))
        return SloState::burningFast;
    if (!numbers.budgetRemaining && !numbers.compliance && !(numbers.burnRate1h && numbers.burnRate6h))
        return SloState::noData;
    return SloState::ok;
}

QString title(SloState state)
{
    switch (state) {
    case SloState::ok:
        return QStringLiteral("OK");
    case SloState::burningFast:
        return QStringLiteral("Burning fast");
    case SloState::exhausted:
        return QStringLiteral("Budget exhausted");
    case SloState::noData:
        return QStringLiteral("No data");
    }
    return {};
}

} // namespace nbr
