#pragma once

#include "values/MetricUnit.h"

#include <QString>

#include <optional>

namespace nbr::Unusual {

// Whether a headline looks wrong today, and how badly: it moved from the same time the day
// before by more than the user's threshold (and by at least its unit's floor, so that a trickle
// doubling, 0.01/s → 0.03/s, is not news), or its resource has an open alert.

enum class Reason { none, rise, fall, alert };

struct Verdict {
    Reason reason = Reason::none;
    // Orders rows most unusual first: an alert, then the flagged changes by their size, then the
    // rest by their size; a headline that cannot be compared comes last.
    double score = -1;

    bool isUnusual() const { return reason != Reason::none; }
    friend bool operator==(const Verdict &, const Verdict &) = default;
};

constexpr double defaultThresholdPercent = 50;

// The change from the day before in percent of the day before: none when either value is
// missing, not finite, or the day before was 0 (no percentage says how much more than nothing).
std::optional<double> changePercent(std::optional<double> now, std::optional<double> dayBefore);

// The smallest change, in the unit, that counts at all.
double floor(MetricUnit unit);

Verdict judge(std::optional<double> now, std::optional<double> dayBefore, MetricUnit unit, bool alert,
    double thresholdPercent = defaultThresholdPercent);

// The worse of two verdicts (a row with two headlines is as unusual as its worse one).
Verdict worse(const Verdict &a, const Verdict &b);

// The status a row shows, in words so that it never relies on colour alone: "Alert open",
// "Unusual rise", "Unusual fall", or nothing.
QString statusText(Reason reason);

// How it is worked out, for a tooltip.
QString explanation(double thresholdPercent);

} // namespace nbr::Unusual
