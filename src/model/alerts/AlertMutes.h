#pragma once

#include "values/Clock.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QSettings>

#include <memory>
#include <optional>

namespace nbr {

// Policies the user muted here, not in Google: their alerts still list (dimmed) but raise no
// notification. For an hour, eight hours, or until the policy's open alerts have closed. Kept in
// the settings, so a mute outlives a restart.
class AlertMutes : public QObject
{
    Q_OBJECT
public:
    enum class Length { hour, hours8, untilResolved };

    struct Mute {
        // projects/…/alertPolicies/…, as alerts name their policy.
        QString policy;
        // The workspace's project whose alerts were muted: its reads end an until-resolved mute.
        QString project;
        // Absent: until resolved.
        std::optional<QDateTime> until;
        friend bool operator==(const Mute &, const Mute &) = default;
    };

    static const QString settingsKey; // "alertMutes"

    AlertMutes(std::shared_ptr<QSettings> settings, Clock clock, QObject *parent = nullptr);

    void mute(const QString &policy, const QString &project, Length length);
    void unmute(const QString &policy);
    bool isMuted(const QString &policy) const;
    std::optional<Mute> muteOf(const QString &policy) const;
    // The mutes in force, in the order they were made.
    QList<Mute> mutes() const;

    // Ends the until-resolved mutes of `project` whose policy has no open alert left, once the
    // project's alerts have been read.
    void endResolved(const QString &project, const QSet<QString> &policiesWithOpenAlerts);
    // Forgets the mutes whose time is up.
    void expire();

Q_SIGNALS:
    void changed();

private:
    bool inForce(const Mute &mute) const;
    void load();
    void save();

    std::shared_ptr<QSettings> m_settings;
    Clock m_clock;
    QList<Mute> m_mutes;
};

} // namespace nbr
