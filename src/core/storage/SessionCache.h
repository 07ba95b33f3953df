#pragma once

#include "values/Resource.h"
#include "values/WindowPreset.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

namespace nbr {

// What the last session knew, kept so the next launch can show it at once: each project's
// discovered resources (with the account that found them), the selected resource and the time
// range. A cache, never the record: it lives in the cache folder, a missing, corrupt or
// older-format file reads as empty, and losing it costs only a rediscovery.
struct SessionCache {
    struct Project {
        QString account;
        QList<Resource> resources;
        friend bool operator==(const Project &, const Project &) = default;
    };

    static constexpr int version = 1;

    QHash<QString, Project> projects;
    std::optional<QString> selection;
    std::optional<WindowPreset> preset;

    // <per-user cache folder>/Nimbrel/session.json
    static QString defaultPath();
    // Never fails: anything unreadable is an empty cache.
    static SessionCache decode(const QByteArray &json);
    static SessionCache load(const QString &path);
    QByteArray encode() const;
    // Atomically; throws FileError.
    void save(const QString &path) const;

    friend bool operator==(const SessionCache &, const SessionCache &) = default;
};

} // namespace nbr
