#pragma once

#include <QMainWindow>

namespace nbr {

class AppModel;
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
    QAction *refreshAction() const { return m_refresh; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    AppModel *m_model;
    Updater *m_updater;
    ContentView *m_content;
    QAction *m_refresh;
};

} // namespace nbr
