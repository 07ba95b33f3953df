#pragma once

#include "values/Workspace.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace nbr::WorkspaceStore {

// <per-user data folder>/Nimbrel/workspace.json
QString defaultURL();

struct LoadResult {
    Workspace workspace;
    // Where the content of a present but unusable file now lies: the set-aside copy, or the path
    // itself when the file could not be moved and stays in place (then it must not be saved over).
    std::optional<QString> setAside;
};

// Never fails. An unreadable file is moved to "workspace.unreadable-<stamp>.json" beside it, the
// stamp being `now` in the given time zone; when the move fails the file is left untouched.
LoadResult loadRecovering(
    const QString &path, const QDateTime &now, const QTimeZone &zone = QTimeZone::systemTimeZone());

Workspace load(const QString &path);

// Writes the workspace atomically, keeping top-level members of the existing file that this
// version does not know. Throws FileError (the old file is then unchanged).
void save(const Workspace &workspace, const QString &path);

} // namespace nbr::WorkspaceStore
