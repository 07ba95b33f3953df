#pragma once

#include "alerts/AlertRow.h"
#include "values/TimeWindow.h"

#include <optional>

namespace nbr::AlertZoom {

// The range every chart zooms to when an alert is chosen: from its opening to its close (or now,
// while it is open) with room either side to see what led up to it and how it ended: a quarter
// of its length, at least ten minutes. An open alert's range ends now: there is nothing to see
// beyond. None for an alert without an opening time.
std::optional<TimeWindow> window(const AlertRow &row, const QDateTime &now);

} // namespace nbr::AlertZoom
