#pragma once

#include "time/TimeDisplay.h"

#include <QMainWindow>

class QSettings;

namespace nbr {

class AlertsDesktop;
class AppModel;
class AppearanceModel;
class ContentView;
class TimeBar;
class TimeControl;
class Updater;

// One main window; several may share the one model (selection, preset and clock included).
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(AppModel *model, Updater *updater = nullptr, QWidget *parent = nullptr);

    // Opens the add-project sheet over this window.
    void showAddProjectSheet();
    void showSettings();

    ContentView *content() const { return m_content; }
    // Where the window keeps its place between runs (geometry, maximised state, sidebar width):
    // restored at once, saved when the window closes.
    void setStateStore(QSettings *store);
    void rememberPlacement() const;
    QAction *refreshAction() const { return m_refresh; }
    // The light or dark choice the settings window offers.
    void setAppearance(AppearanceModel *appearance) { m_appearance = appearance; }
    // The tray and the notifications of alerts, whose choices the settings window offers.
    void setAlertsDesktop(AlertsDesktop *alerts) { m_alerts = alerts; }
    // The locale and zone of every time the window shows; a window opened from it takes them too.
    void setTimeDisplay(const TimeDisplay &display);
    const TimeDisplay &timeDisplay() const { return m_display; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    AppModel *m_model;
    Updater *m_updater;
    AppearanceModel *m_appearance = nullptr;
    AlertsDesktop *m_alerts = nullptr;
    ContentView *m_content;
    TimeBar *m_timeBar;
    TimeControl *m_timeControl;
    QAction *m_refresh;
    TimeDisplay m_display;
    QSettings *m_stateStore = nullptr;
};

} // namespace nbr
