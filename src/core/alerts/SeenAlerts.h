#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>

namespace nbr {

// The alerts the user has been told about, kept between runs so that no alert is told twice:
// each alert's name with when it was first told and whether its end was told too. A cache in the
// cache folder: a missing or unreadable file reads as empty (the worst that costs is a
// notification told again), and entries go after 30 days.
struct SeenAlerts {
    struct Entry {
        QDateTime told;
        bool resolvedTold = false;
        friend bool operator==(const Entry &, const Entry &) = default;
    };

    static constexpr int version = 1;
    static constexpr qint64 keptSeconds = 30 * 86400;

    QHash<QString, Entry> alerts;

    // <folder>/alerts-seen.json
    static QString path(const QString &folder);
    // Never fails: anything unreadable is empty.
    static SeenAlerts decode(const QByteArray &json);
    static SeenAlerts load(const QString &path);
    QByteArray encode() const;
    // Atomically (a reader never sees half a file); throws FileError.
    void save(const QString &path) const;

    // Drops what was told more than 30 days before `now`, except the alerts in `keep` (still
    // open: forgetting them would tell them again). Whether anything went.
    bool prune(const QDateTime &now, const QSet<QString> &keep);

    friend bool operator==(const SeenAlerts &, const SeenAlerts &) = default;
};

} // namespace nbr
