#include "Logging.h"

// Debug lines are off unless asked for; warnings always reach the journal or stderr.
Q_LOGGING_CATEGORY(lcWorkspace, "nbr.core.workspace", QtInfoMsg)
Q_LOGGING_CATEGORY(lcMonitoring, "nbr.core.monitoring", QtInfoMsg)
Q_LOGGING_CATEGORY(lcAuth, "nbr.core.auth", QtInfoMsg)
Q_LOGGING_CATEGORY(lcNet, "nbr.core.net", QtInfoMsg)
