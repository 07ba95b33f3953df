#pragma once

#include "values/MetricUnit.h"
#include "values/Series.h"
#include "values/TimeWindow.h"

#include <QJsonObject>
#include <QTimeZone>

#include <optional>

namespace nbr {

struct PanelTemplate;

// A panel's series as data to take elsewhere.
namespace SeriesExport {

// The unit as a header says it: "per second", "ms", "%", "bytes", …
QString unitText(MetricUnit unit);
// Both forms carry the same points: a value that is not a finite number is no point in either
// (JSON has no way to write it as a number, and "inf" in one file beside null in the other would
// make the two disagree).
//
// CSV (RFC 4180): a header "time (UTC)" and one column per series named with its unit, then one
// row per instant any series has, in time order: ISO 8601 UTC times, raw values, an empty cell
// where a series has no point. With `zone`, a second column "time (<zone>)" gives each instant
// in that zone, with its offset.
QString csv(const QList<Series> &series, MetricUnit unit, const std::optional<QTimeZone> &zone = std::nullopt);
// {"panel", "title", "unit", "window": {start, end}, "alignmentSeconds", "series": [{"name",
// "points": [{"time", "value"}]}]}
QJsonObject json(const PanelTemplate &panel, const QList<Series> &series, const TimeWindow &window);

} // namespace SeriesExport
} // namespace nbr
