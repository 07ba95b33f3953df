#pragma once

#include "health/ProjectHealth.h"

#include <QString>

#include <optional>

namespace nbr::HealthTexts {

// What the service-health page's cells say, worked out in one place so that the tables, their
// tooltips and what a screen reader hears never differ. A number Google did not send reads "—",
// never 0.

// A goal in percent with the digits it was set with: 0.999 → "99.9%", 0.95 → "95%".
QString goal(double goal);
// Compliance with one digit more than its goal shows, so that 99.93% and 99.9% are told apart.
QString compliance(const std::optional<double> &compliance, double goal);
// The error budget left, in whole percent (one decimal below 10): "45%", "4.5%", "-12%".
QString budget(const std::optional<double> &fraction);
// A burn rate as a plain number: 1 spends the budget exactly by the period's end. "18", "0.6".
QString burnRate(const std::optional<double> &rate);
// The row's state: "OK", "Burning fast", "Budget exhausted", "No data", or "Not read" when its
// numbers could not be read.
QString state(const ObjectiveHealth &row);
// The state's tooltip: why it could not be read, else the burn-rate rule for its period.
QString stateTip(const ObjectiveHealth &row);
// "Checkout requests succeed: budget 45% left, burn rates 18 and 9, burning fast."
QString objectiveSummary(const ObjectiveHealth &row);

// An uptime cell: "Passing · 100%", "Partly failing · 67%", "Failing · 0%" (the share of checks
// passed over the range), "No data", "Not checked".
QString uptimeCell(const UptimeCell &cell);
// Its tooltip: the check, where from, the newest step and the range, and the latency.
QString uptimeTip(const UptimeCheck &check, const QString &location, const UptimeCell &cell);

} // namespace nbr::HealthTexts
