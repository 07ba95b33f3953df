#pragma once

#include <QLoggingCategory>

// One logging category per module of the core. Turn them on with QT_LOGGING_RULES="nbr.*=true"
// (or nimbrel --verbose). Nothing secret is ever written to them: no token, client secret,
// authorization code or verifier, and no query values of a request.
Q_DECLARE_LOGGING_CATEGORY(lcWorkspace) // nbr.core.workspace
Q_DECLARE_LOGGING_CATEGORY(lcMonitoring) // nbr.core.monitoring
Q_DECLARE_LOGGING_CATEGORY(lcAuth) // nbr.core.auth
Q_DECLARE_LOGGING_CATEGORY(lcNet) // nbr.core.net
