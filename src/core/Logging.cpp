#include "Logging.h"

Q_LOGGING_CATEGORY(lcWorkspace, "nbr.workspace")
Q_LOGGING_CATEGORY(lcMonitoring, "nbr.monitoring")
Q_LOGGING_CATEGORY(lcAuth, "nbr.auth")
Q_LOGGING_CATEGORY(lcNet, "nbr.net")
