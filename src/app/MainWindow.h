#pragma once

#include <QMainWindow>

class QSettings;

namespace nbr {

class AppModel;
class AppearanceModel;
class ContentView;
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

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    AppModel *m_model;
    Updater *m_updater;
    AppearanceModel *m_appearance = nullptr;
    ContentView *m_content;
    QAction *m_refresh;
    QSettings *m_stateStore = nullptr;
};

} // namespace nbr
