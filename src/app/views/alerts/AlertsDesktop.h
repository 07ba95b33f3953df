#pragma once

#include "time/TimeDisplay.h"

#include <QDBusConnection>
#include <QObject>
#include <QPointer>
#include <QSettings>

#include <memory>
#include <optional>

class QLabel;
class QWidget;

namespace nbr {

class AlertsTray;
class AppModel;
class MainWindow;
class Notifier;

// What tells the engineer on call about alerts outside the window's content: desktop
// notifications of new and resolved alerts, the tray, and an announcement for screen readers.
// "Show" on a notification, and an alert chosen in the tray, bring the window forward at that
// alert; "Open in console" opens the alert's page in the browser.
//
//   AlertsModel ─▶ Notifier ─▶ desktop notification ─ Show ─▶ window at the alert (list or charts)
//        │            └─ announced ─▶ screen reader
//        └──────────▶ AlertsTray ─ an alert / Open Nimbrel ─▶ window
class AlertsDesktop : public QObject
{
    Q_OBJECT
public:
    struct Options {
        // Where the alerts already told are kept between runs; empty: in memory only.
        QString cacheFolder;
        std::shared_ptr<QSettings> settings;
        // The session bus unless given.
        std::optional<QDBusConnection> bus;
    };

    AlertsDesktop(AppModel *model, Options options, QObject *parent = nullptr);
    ~AlertsDesktop() override;

    Notifier *notifier() const { return m_notifier; }
    AlertsTray *tray() const { return m_tray; }

    // The window brought forward; when it is closed, another main window of the app, if any.
    void setWindow(MainWindow *window);
    // The locale and zone of the times the tray's menu writes.
    void setTimeDisplay(const TimeDisplay &display);

    // Brings the window forward.
    MainWindow *raiseWindow();
    // Brings the window forward at the alert: an open one current in the alert list, a closed
    // one's charts on its span; the list of open alerts for an empty or unknown name.
    void showAlert(const QString &alertName);

private:
    MainWindow *window() const;
    void announce(const QString &text);

    AppModel *m_model;
    Notifier *m_notifier;
    AlertsTray *m_tray;
    QPointer<MainWindow> m_window;
};

} // namespace nbr
