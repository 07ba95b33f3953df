#include "health/ProjectHealth.h"

#include "values/TextOrder.h"

#include <algorithm>

namespace nbr {

bool ProjectHealth::hasBurningFast() const
{
    return std::any_of(objectives.cbegin(), objectives.cend(), [](const ObjectiveHealth &row) {
        const auto state = row.state();
        return state == SloState::burningFast || state == SloState::exhausted;
    });
}

QList<ObjectiveHealth> sortedByBudget(QList<ObjectiveHealth> rows)
{
    TextOrder::sortStably(rows, [](const ObjectiveHealth &row) { return row.objective.displayName; });
    TextOrder::sortStably(rows, [](const ObjectiveHealth &row) { return row.service.displayName; });
    std::stable_sort(rows.begin(), rows.end(), [](const ObjectiveHealth &a, const ObjectiveHealth &b) {
        const auto &x = a.numbers.budgetRemaining;
        const auto &y = b.numbers.budgetRemaining;
        if (!x || !y)
            return x.has_value() && !y.has_value();
        return *x < *y;
    });
    return rows;
}

} // namespace nbr
