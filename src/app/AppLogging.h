#pragma once

#include <QLoggingCategory>

// The application's own logging category, beside the core's and the model's (see Logging.h):
// the window, the single instance and the command line.
Q_DECLARE_LOGGING_CATEGORY(lcApp) // nbr.app
