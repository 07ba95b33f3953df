#include "ModelLogging.h"

Q_LOGGING_CATEGORY(lcModel, "nbr.model", QtInfoMsg)
Q_LOGGING_CATEGORY(lcUpdates, "nbr.model.updates", QtInfoMsg)
