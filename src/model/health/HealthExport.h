#pragma once

#include "health/ProjectHealth.h"
#include "values/TimeWindow.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace nbr {

class AppModel;
class ServiceHealthModel;

// The numbers of a project's service-health page as text to print: what
// `nimbrel --export csv|json --select <project>/health` writes.
namespace HealthExport {

enum class Format { csv, json };

struct Result {
    // 0: every part was read; 1: not (the problems say why).
    int exitCode = 0;
    QString output;
    QStringList problems;
};

// The project a selection names when it names a health page ("shop-prod/health"), else nothing.
std::optional<QString> projectOfSelection(const QString &selection);

// Two CSV tables (RFC 4180, CRLF), each after a "# …" line: the objectives in page order
//   service,objective,goal,period,compliance,budget remaining,burn rate 1h,burn rate 6h,state
// and the uptime matrix, one row per check and location
//   check,resource,location,state,passed over range,latest passed,latency (ms),mean latency (ms)
// Fractions are raw (0.999 is 99.9 %), an empty cell where Google sent nothing.
QString csv(const ProjectHealth &health);
// {"project", "readAt", "uptimeWindow": {start, end}, "objectives": [{service, objective, name,
// goal, period, periodSeconds, compliance, budgetRemaining, burnRate1h, burnRate6h, state,
// burnRule, error}], "uptime": [{check, name, resource, location, state, passedOverRange,
// latestPassed, latencyMs, meanLatencyMs}], "notes": [...]}; absent numbers are left out.
QJsonObject json(const QString &project, const ProjectHealth &health, const TimeWindow &uptimeWindow);
// Why parts of the page could not be read, one line each.
QStringList problems(const ProjectHealth &health);

// Starts the model when needed, waits for the project's first read (or gives up after
// `limitMSecs`) and writes its numbers.
Result run(ServiceHealthModel &model, const QString &project, Format format, int limitMSecs = 120'000);
// The same for a project of the app's workspace, read through the app's sources over its window
// (so the saved accounts, the billing rule and --preset/--range apply). A project that is not in
// the workspace is a problem, never read.
Result run(AppModel &app, const QString &project, Format format, int limitMSecs = 120'000);

} // namespace HealthExport
} // namespace nbr
