#include "alerts/AlertZoom.h"

#include <algorithm>

namespace nbr::AlertZoom {

namespace {
constexpr qint64 leastMargin = 600;
}

std::optional<TimeWindow> window(const AlertRow &row, const QDateTime &now)
{
    if (!row.alert.openTime)
        return std::nullopt;
    const QDateTime start = *row.alert.openTime;
    const bool open = row.alert.isOpen() || !row.alert.closeTime;
    // An opening the clock has not reached yet (clocks disagree) still gets a range of its own.
    const QDateTime end = std::max(start, open ? now : *row.alert.closeTime);
    const qint64 margin = std::max(leastMargin, start.secsTo(end) / 4);
    return TimeWindow{start.addSecs(-margin), open ? end : end.addSecs(margin)};
}

} // namespace nbr::AlertZoom
