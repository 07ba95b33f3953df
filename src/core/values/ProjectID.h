#pragma once

#include <QString>

namespace nbr::ProjectID {

// Whether the text has the form of a Google Cloud project ID (optionally domain-scoped).
// No trimming or case folding: callers normalise first.
bool isValid(const QString &text);

// A typed or pasted project ID as the workspace keeps it: without the white space and line breaks
// around it, in lower case. The sheet judges what the model will store, so both call this.
QString normalised(const QString &text);

} // namespace nbr::ProjectID
