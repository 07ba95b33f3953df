#pragma once

#include "health/ServiceLevelObjective.h"

#include <optional>

namespace nbr {

// The current numbers of one objective, each the latest point Google has; absent when Google
// sent none (a new objective, no traffic).
struct SloNumbers {
    // Fraction of good service over the compliance period so far (0.9993 is 99.93 %).
    std::optional<double> compliance;
    // Fraction of the error budget still left; below 0 once the objective is missed.
    std::optional<double> budgetRemaining;
    // How fast the budget burned over the last hour and the last six hours: 1 uses it up exactly
    // at the end of the period, 10 ten times sooner.
    std::optional<double> burnRate1h;
    std::optional<double> burnRate6h;

    bool isEmpty() const { return !compliance && !budgetRemaining && !burnRate1h && !burnRate6h; }

    friend bool operator==(const SloNumbers &, const SloNumbers &) = default;
};

enum class SloState {
    // Within budget, not burning fast.
    ok,
    // Both burn rates above the thresholds for the objective's period (BurnRate).
    burningFast,
    // No budget left: the objective is missed for this period.
    exhausted,
    // Nothing to judge by.
    noData,
};

template <> struct RawValues<SloState> {
    static constexpr std::array<const char *, 4> texts{"ok", "burningFast", "exhausted", "noData"};
};

// An exhausted budget outranks burning fast: it is already spent.
SloState sloState(const ServiceLevelObjective &objective, const SloNumbers &numbers);
// "OK", "Burning fast", "Budget exhausted", "No data"
QString title(SloState state);

} // namespace nbr
