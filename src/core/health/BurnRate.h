#pragma once

#include "health/SloNumbers.h"

#include <QString>

namespace nbr::BurnRate {

// The multi-window rule for a budget that burns fast: alarm when the last hour spent more than
// 2 % of the error budget and the last six hours more than 5 %. A burn rate b over a window w
// spends b · w / P of the budget of a period P, so the thresholds are
//     over 1 h:  0.02 · P / 1 h        over 6 h:  0.05 · P / 6 h
// which gives the well-known 14.4 and 6 for a 30-day objective (3.36 and 1.4 for 7 days). Short
// periods would give thresholds below 1, a pace that never uses the budget up within the period,
// so neither threshold is ever below 1.
struct Thresholds {
    double oneHour = 0;
    double sixHours = 0;

    friend bool operator==(const Thresholds &, const Thresholds &) = default;
};

inline constexpr double budgetShareOneHour = 0.02;
inline constexpr double budgetShareSixHours = 0.05;

Thresholds thresholds(double periodSeconds);
// Both burn rates known and each strictly above its threshold.
bool isBurningFast(const SloNumbers &numbers, double periodSeconds);
// The rule in words, with this period's thresholds, for a tooltip.
QString ruleText(double periodSeconds);

} // namespace nbr::BurnRate
