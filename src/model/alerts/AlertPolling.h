#pragma once

#include "net/Endpoints.h"

#include <QProcessEnvironment>

#include <chrono>

namespace nbr::AlertPolling {

// How often the window reads every project's alerts: AlertsModel::pollInterval (a minute), always
// when the reads go to Google. A test of the built program against a stand-in Google on this
// machine (NBR_MONITORING_URL on a loopback address) may shorten it with NBR_ALERT_POLL_MS,
// between 100 ms and a minute, so that a few polls take seconds instead of minutes. Any other
// value, or the variable beside Google's own host, is refused with a warning and the minute kept:
// Google is never asked more often than the budget allows.
std::chrono::milliseconds interval(const GoogleEndpoints &endpoints,
    const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());

} // namespace nbr::AlertPolling
