#pragma once

#include <QMainWindow>

namespace nbr {

// The main window: sidebar of projects and resources beside the detail pane.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
};

} // namespace nbr
