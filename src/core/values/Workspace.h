#pragma once

#include "values/ProjectEntry.h"

#include <QList>

namespace nbr {

// The user's document: the projects the dashboard shows, in the order they were added.
struct Workspace {
    QList<ProjectEntry> projects;

    QJsonObject toJson() const;
    // A missing "projects" member gives an empty workspace; other top-level members are ignored.
    // Throws DecodingError.
    static Workspace fromJson(const QJsonValue &json);

    friend bool operator==(const Workspace &, const Workspace &) = default;
};

size_t qHash(const Workspace &workspace, size_t seed = 0);

} // namespace nbr
