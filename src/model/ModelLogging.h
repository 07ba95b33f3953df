#pragma once

#include <QLoggingCategory>

// The model's logging categories, beside the core's (see Logging.h).
Q_DECLARE_LOGGING_CATEGORY(lcModel) // nbr.model
Q_DECLARE_LOGGING_CATEGORY(lcUpdates) // nbr.model.updates
