#pragma once

#include "time/TimeDisplay.h"

#include <QObject>
#include <QSettings>

#include <memory>

class QMenu;
class QSystemTrayIcon;

namespace nbr {

class AppModel;
class Notifier;

// Nimbrel in the desktop's tray while any project is added (unless the user hid it in the
// settings): the Nimbrel symbol with the number of open alerts, and a menu to open the window,
// jump to one of the open alerts, or quiet the notifications for an hour. Where the desktop has
// no tray, nothing is shown and the log says so once.
class AlertsTray : public QObject
{
    Q_OBJECT
public:
    static const QString shownSettingKey; // "alertTrayShown"
    // The menu names at most this many alerts, then how many more there are.
    static constexpr int listedAlerts = 8;

    AlertsTray(AppModel *model, Notifier *notifier, std::shared_ptr<QSettings> settings, QObject *parent = nullptr);
    ~AlertsTray() override;

    // The user's choice (on unless set off).
    bool isWanted() const;
    void setWanted(bool wanted);
    // Wanted, and a project to watch.
    bool shouldShow() const;

    QSystemTrayIcon *icon() const { return m_icon; }
    QMenu *menu() const { return m_menu; }
    // The locale and zone of the times the menu writes.
    void setTimeDisplay(const TimeDisplay &display) { m_display = display; }
    // The menu and the tool tip as they are now (the menu is also built anew before it opens).
    void update();

Q_SIGNALS:
    // "Open Nimbrel".
    void openRequested();
    // An alert chosen in the menu (its name), or "more" (empty): the list of open alerts.
    void alertRequested(const QString &alertName);
    void wantedChanged(bool wanted);

private:
    void rebuildMenu();
    void updateIcon();

    AppModel *m_model;
    Notifier *m_notifier;
    std::shared_ptr<QSettings> m_settings;
    QSystemTrayIcon *m_icon;
    QMenu *m_menu;
    TimeDisplay m_display;
    int m_shownCount = -1;
    bool m_unavailableLogged = false;
};

} // namespace nbr
