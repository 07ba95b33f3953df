#pragma once

#include <QString>

namespace nbr::ProjectID {

// Whether the text has the form of a Google Cloud project ID (optionally domain-scoped).
// No trimming or case folding: callers normalise first.
bool isValid(const QString &text);

} // namespace nbr::ProjectID
