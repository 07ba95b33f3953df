#pragma once

#include "alerts/AlertRow.h"
#include "alerts/SeenAlerts.h"
#include "values/Clock.h"

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSettings>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace nbr {

class AlertMutes;
class AlertsModel;

// Tells the desktop when an alert opens, and (a setting) when it closes: a notification through
// the freedesktop notification service on the session bus, with the actions "Show" (the window
// at that alert) and "Open in console". Each alert is told once, across restarts too: the alerts
// told are kept in the cache folder for 30 days. A muted policy's alerts are never told. Where no
// notification service answers, nothing breaks and the log says why, once.
//
//   AlertsModel ──alertsChanged──▶ Notifier ──Notify──▶ org.freedesktop.Notifications
//        (rows)                     │   ◀──ActionInvoked / NotificationClosed── (that service only)
//                                   ├─▶ showRequested(alert)      "Show", or a click on the bubble
//                                   └─▶ openURL(console page)     "Open in console"
class Notifier : public QObject
{
    Q_OBJECT
public:
    struct Options {
        // Where the alerts told are kept; empty: in memory only.
        QString cacheFolder;
        // Holds whether closing alerts are told ("alertNotifyResolved", on unless set off).
        std::shared_ptr<QSettings> settings;
        Clock clock;
        std::function<void(const QUrl &)> openURL;
        // The session bus unless given.
        std::optional<QDBusConnection> bus;
    };

    static const QString resolvedSettingKey; // "alertNotifyResolved"
    static const QString quietSettingKey; // "alertQuietUntil"
    // More new alerts than this at once are told in one more notification, not one each.
    static constexpr int separateLimit = 3;

    Notifier(AlertsModel *alerts, AlertMutes *mutes, Options options, QObject *parent = nullptr);

    bool tellsResolved() const;
    void setTellsResolved(bool tell);
    // Nothing is told until then (the tray's "mute for 1 h"); what opens or closes meanwhile is not
    // told later either. Kept in the settings.
    std::optional<QDateTime> quietUntil() const;
    void setQuietUntil(const std::optional<QDateTime> &until);
    bool isQuiet() const;
    const SeenAlerts &seen() const { return m_seen; }

Q_SIGNALS:
    // "Show" was chosen, or the notification clicked: the window shows that alert (the name), or
    // the list of open alerts (empty).
    void showRequested(const QString &alertName);
    // What was told, in one line, for a screen reader to announce.
    void announced(const QString &text);

private Q_SLOTS:
    void onActionInvoked(uint id, const QString &action);
    void onClosed(uint id, uint reason);

private:
    struct Shown {
        QString alertName;
        QUrl console;
    };

    void update();
    void notify(const QString &summary, const QString &body, bool urgent, const Shown &shown, bool withConsole);
    void unavailable(const QString &why);
    void save();

    QPointer<AlertsModel> m_alerts;
    QPointer<AlertMutes> m_mutes;
    Options m_options;
    QDBusConnection m_bus;
    QString m_path;
    SeenAlerts m_seen;
    QHash<uint, Shown> m_shown;
    // Without settings, kept here.
    std::optional<QDateTime> m_quietUntil;
    bool m_unavailableLogged = false;
    bool m_saveFailureLogged = false;
};

} // namespace nbr
