#include "MainWindow.h"

#include "state/AppModel.h"
#include "state/OnCallModels.h"
#include "updates/Updater.h"
#include "views/accessibility/Accessibility.h"
#include "views/chart/MetricChart.h"
#include "views/dashboard/PanelCard.h"
#include "views/dashboard/ResourceView.h"
#include "views/dialogs/AddProjectSheet.h"
#include "views/dialogs/SettingsView.h"
#include "views/sidebar/SidebarView.h"
#include "views/style/Icons.h"
#include "views/style/Theme.h"
#include "views/window/ContentView.h"
#include "views/window/TimeActions.h"
#include "views/window/TimeBar.h"
#include "views/window/TimeControl.h"

#include <QApplication>
#include <QMessageBox>

#include <QMenuBar>
#include <QSettings>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>

namespace nbr {

MainWindow::MainWindow(AppModel *model, Updater *updater, QWidget *parent)
    : QMainWindow(parent)
    , m_model(model)
    , m_updater(updater)
{
    Accessibility::install();
    setWindowIcon(Icons::symbol(QStringLiteral("nimbrel"), Theme::systemBlue()));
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
    m_timeBar = new TimeBar(model->time(), toolbar);
    m_timeBar->timeActions()->setDialogParent(this);
    toolbar->addWidget(m_timeBar);
    m_timeControl = m_timeBar->control();
    // The keyboard follows the reading order: the sidebar, the time controls, then the cards left
    // to right and top to bottom (each chart, then its menu button), whichever was built first.
    const auto timeStops = m_timeBar->tabStops();
    const auto orderResourceView = [last = timeStops.constLast()](ResourceView *view) {
        QWidget *previous = last;
        QWidget::setTabOrder(previous, view);
        previous = view;
        for (auto *stop : view->tabStops()) {
            QWidget::setTabOrder(previous, stop);
            previous = stop;
        }
    };
    QWidget *previousStop = m_content->sidebar()->findChild<QWidget *>(QStringLiteral("addProjectButton"));
    for (auto *stop : timeStops) {
        QWidget::setTabOrder(previousStop, stop);
        previousStop = stop;
    }
    connect(m_content, &ContentView::resourceViewShown, this, orderResourceView);
    if (auto *view = m_content->resourceView())
        orderResourceView(view);
    // A page comes after the time range too; its own controls follow in the order it made them.
    const auto orderPage = [last = timeStops.constLast()](DetailPage *page) { QWidget::setTabOrder(last, page); };
    connect(m_content, &ContentView::pageShown, this, orderPage);
    if (auto *page = m_content->page())
        orderPage(page);

    auto *file = menuBar()->addMenu(QStringLiteral("&File"));
    auto *newWindow = file->addAction(QStringLiteral("New Window"));
    newWindow->setShortcut(QKeySequence::New);
    connect(newWindow, &QAction::triggered, this, [this, model, updater] {
        auto *another = new MainWindow(model, updater);
        another->setTimeDisplay(m_display);
        another->setAppearance(m_appearance);
        another->setAlertsDesktop(m_alerts);
        another->show();
    });
    auto *addProject = file->addAction(QStringLiteral("Add Project…"));
    connect(addProject, &QAction::triggered, this, &MainWindow::showAddProjectSheet);
    auto *settings = file->addAction(QStringLiteral("Settings…"));
    settings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    settings->setMenuRole(QAction::PreferencesRole);
    connect(settings, &QAction::triggered, this, &MainWindow::showSettings);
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
    auto *time = model->time();
    connect(m_refresh, &QAction::triggered, time, [time] { time->slide(); });
    // The time commands, with their keys: the same actions as the range button's menu.
    auto *timeActions = m_timeBar->timeActions();
    view->addSeparator();
    view->addActions(timeActions->presets());
    view->addAction(timeActions->custom());
    view->addAction(timeActions->leaveRange());
    view->addSeparator();
    view->addAction(timeActions->stepBack());
    view->addAction(timeActions->stepForward());
    view->addAction(timeActions->pause());
    view->addSeparator();
    view->addAction(timeActions->compare());
    view->addSeparator();
    auto *find = view->addAction(QStringLiteral("Find Resource"));
    find->setObjectName(QStringLiteral("findResource"));
    find->setShortcut(QKeySequence::Find);
    connect(find, &QAction::triggered, this, [this] { m_content->sidebar()->focusFilter(); });

    auto *help = menuBar()->addMenu(QStringLiteral("&Help"));
    auto *about = help->addAction(QStringLiteral("About Nimbrel"));
    about->setMenuRole(QAction::AboutRole);
    connect(about, &QAction::triggered, this, [this] {
        QMessageBox::about(this, QStringLiteral("About Nimbrel"),
            QStringLiteral("Nimbrel ") + QCoreApplication::applicationVersion()
                + QStringLiteral("\nDashboards for Google Cloud projects."));
    });
    // Only a build with an update feed offers to check it.
    if (updater && !updater->feedURL().isEmpty()) {
        auto *check = help->addAction(QStringLiteral("Check for Updates…"));
        check->setObjectName(QStringLiteral("checkForUpdates"));
        check->setMenuRole(QAction::ApplicationSpecificRole);
        check->setEnabled(updater->canCheck());
        connect(updater, &Updater::canCheckChanged, check, &QAction::setEnabled);
        connect(check, &QAction::triggered, this, [this] { checkForUpdatesInteractively(m_updater, this); });
    }

    connect(m_content, &ContentView::addProjectRequested, this, &MainWindow::showAddProjectSheet);
}

void MainWindow::setTimeDisplay(const TimeDisplay &display)
{
    m_display = display;
    m_content->setTimeDisplay(display);
    m_timeBar->setTimeDisplay(display);
}

void MainWindow::showAddProjectSheet()
{
    auto *sheet = new AddProjectSheet(m_model->projects(), m_model->accounts(), this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(sheet, &AddProjectSheet::settingsRequested, this, &MainWindow::showSettings);
    sheet->open();
}

void MainWindow::showSettings()
{
    SettingsView::showShared(m_model->accounts(), m_updater, m_appearance, m_alerts);
}

namespace {
const QString geometryKey = QStringLiteral("window/geometry");
const QString splitKey = QStringLiteral("window/sidebar");
} // namespace

void MainWindow::setStateStore(QSettings *store)
{
    m_stateStore = store;
    if (!store)
        return;
    // restoreGeometry puts a window whose screen is gone back on a visible one.
    if (const auto geometry = store->value(geometryKey).toByteArray(); !geometry.isEmpty())
        restoreGeometry(geometry);
    if (auto *split = m_content->findChild<QSplitter *>(QStringLiteral("split"))) {
        if (const auto sizes = store->value(splitKey).toByteArray(); !sizes.isEmpty())
            split->restoreState(sizes);
    }
}

void MainWindow::rememberPlacement() const
{
    if (!m_stateStore)
        return;
    m_stateStore->setValue(geometryKey, saveGeometry());
    if (auto *split = m_content->findChild<QSplitter *>(QStringLiteral("split")))
        m_stateStore->setValue(splitKey, split->saveState());
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    rememberPlacement();
    QMainWindow::closeEvent(event);
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    m_model->start(); // only the first call anywhere counts
    // A window on screen is someone on call looking: the alerts and the service health are read
    // from now on, for the sidebar's marks and their pages.
    m_model->onCall()->start();
}

} // namespace nbr
