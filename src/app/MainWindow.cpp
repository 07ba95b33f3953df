#include "MainWindow.h"

#include "AppModel.h"
#include "ContentView.h"
#include "TimeControl.h"

#include <QMenuBar>
#include <QToolBar>

namespace nbr {

MainWindow::MainWindow(AppModel *model, QWidget *parent)
    : QMainWindow(parent)
    , m_model(model)
{
    setWindowTitle(QStringLiteral("Nimbrel"));
    resize(1280, 820);
    setMinimumSize(900, 560);
    setAttribute(Qt::WA_DeleteOnClose);

    m_content = new ContentView(model, this);
    setCentralWidget(m_content);

    auto *toolbar = addToolBar(QStringLiteral("Time range"));
    toolbar->setObjectName(QStringLiteral("toolbar"));
    toolbar->setMovable(false);
    auto *spacer = new QWidget(toolbar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolbar->addWidget(spacer);
    toolbar->addWidget(new TimeControl(model, toolbar));

    auto *file = menuBar()->addMenu(QStringLiteral("&File"));
    auto *newWindow = file->addAction(QStringLiteral("New Window"));
    newWindow->setShortcut(QKeySequence::New);
    connect(newWindow, &QAction::triggered, model, [model] { (new MainWindow(model))->show(); });
    file->addSeparator();
    auto *quit = file->addAction(QStringLiteral("Quit"));
    quit->setShortcut(QKeySequence::Quit);
    quit->setMenuRole(QAction::QuitRole);
    connect(quit, &QAction::triggered, qApp, &QCoreApplication::quit);

    auto *view = menuBar()->addMenu(QStringLiteral("&View"));
    m_refresh = view->addAction(QStringLiteral("Refresh"));
    m_refresh->setObjectName(QStringLiteral("refresh"));
    m_refresh->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R)); // Command-R on macOS
    m_refresh->setShortcutContext(Qt::WindowShortcut);
    connect(m_refresh, &QAction::triggered, model, [model] { model->setNow(model->currentTime()); });
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    m_model->start(); // only the first call anywhere counts
}

} // namespace nbr
