#include "AppLogging.h"

Q_LOGGING_CATEGORY(lcApp, "nbr.app", QtInfoMsg)
