#pragma once

#include "health/ProjectHealth.h"
#include "sources/MetricsSource.h"
#include "values/TimeWindow.h"

#include <QCoroTask>

#include <memory>

namespace nbr::HealthReader {

// Which parts a read asks Google for; a part left out keeps what was read before.
struct Parts {
    bool objectives = true;
    bool uptime = true;
};

// One project's service health, read through the source's list requests (so Google's limits,
// the billed-read rule, cancellation and error texts are those of every read):
//   1. the services, and each service's objectives;
//   2. each objective's compliance, budget fraction and burn rates over 1 h and 6 h, over its
//      own compliance period (four time-series lists with the SLO selectors);
//   3. the uptime check configurations and, when there are any, one grouped list of check_passed
//      and one of request_latency over `window`.
// Requests are sent one after the other. A failure ends only its part, which keeps what
// `previous` had and says why (a 403 as a refusal, anything else as an error); an objective's
// numbers fail on their own. Cancellation throws CancelledError.
QCoro::Task<ProjectHealth> read(std::shared_ptr<MetricsSource> source, QString project, ProjectHealth previous,
    Parts parts, TimeWindow window, QDateTime now, CancelToken cancel = {});

// Only the uptime matrix of the checks already known, over another window.
QCoro::Task<ProjectHealth> readUptime(std::shared_ptr<MetricsSource> source, QString project, ProjectHealth current,
    TimeWindow window, CancelToken cancel = {});

// How many list requests one full read makes when every answer is one page: the services, one
// per service, four per objective, the check configurations, and two when there are checks.
int requestsPerRead(int services, int objectives, int checks);

} // namespace nbr::HealthReader
