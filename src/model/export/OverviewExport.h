#pragma once

#include "export/PanelExport.h"
#include "values/TimeWindow.h"

#include <QJsonObject>

namespace nbr {

class AppModel;
class OverviewTable;

// The overview's rows as text to print: what `nimbrel --export csv|json --select <project>`
// writes when the selection names a project rather than a resource.
namespace OverviewExport {

// One line per headline of each resource, grouped as the overview groups them: project, kind,
// resource, detail, metric, unit, the instant of the value now (ISO 8601, UTC), the value now,
// the value at the same time the day before, the change in percent and that number's status
// (an open alert counts for every number of its resource), values raw and an empty cell where
// there is none.
QString csv(const OverviewTable &table);
// {"window", "thresholdPercent", "projects", "kinds": [{"project", "kind", "error"?,
// "dayBeforeError"?, "resources": [{"id", "name", "detail"?, "status", "unusual", "alert",
// "headlines": [{"metric", "unit", "time", "now", "dayBefore", "changePercent", "points"}]}]}]}.
// A value that is missing is left out.
QJsonObject json(const OverviewTable &table, const std::optional<TimeWindow> &window);

// Starts the model, waits for the projects' discoveries, reads their overview over the model's
// window and writes it. Problems: a project not in the workspace or whose discovery failed, a
// kind that could not be read (or its day before), and giving up waiting after `limit`.
PanelExport::Result run(AppModel &model, const QStringList &projects, PanelExport::Format format,
    std::chrono::milliseconds limit = ResourceLoads::settleLimit);

} // namespace OverviewExport
} // namespace nbr
