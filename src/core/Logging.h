#pragma once

#include <QLoggingCategory>

// One logging category per module of the core.
Q_DECLARE_LOGGING_CATEGORY(lcWorkspace) // nbr.workspace
Q_DECLARE_LOGGING_CATEGORY(lcMonitoring) // nbr.monitoring
Q_DECLARE_LOGGING_CATEGORY(lcAuth) // nbr.auth
Q_DECLARE_LOGGING_CATEGORY(lcNet) // nbr.net
