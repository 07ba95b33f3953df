#include "MainWindow.h"

namespace nbr {

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Nimbrel"));
    resize(1280, 820);
    setMinimumSize(900, 560);
}

} // namespace nbr
