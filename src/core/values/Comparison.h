#pragma once

#include "values/RawValue.h"
#include "values/Series.h"
#include "values/TimeWindow.h"

namespace nbr {

// A past window drawn over the current one: the same panel, a day or a week earlier.
enum class Comparison { none, dayBefore, weekBefore };

template <> struct RawValues<Comparison> {
    static constexpr std::array<const char *, 3> texts{"none", "dayBefore", "weekBefore"};
};

// "None", "The day before", "The week before".
QString title(Comparison comparison);
// How far back the past window lies, in seconds (0 for none).
qint64 offsetSeconds(Comparison comparison);
// What a past series is called in the legend: "p95 · a week ago".
QString pastName(const QString &name, Comparison comparison);
// The window the past series are read over.
TimeWindow pastWindow(const TimeWindow &window, Comparison comparison);
// Past series moved forward onto the current window's instants, and named as past.
QList<Series> shiftedForward(QList<Series> past, Comparison comparison);

} // namespace nbr
