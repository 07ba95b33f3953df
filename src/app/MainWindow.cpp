#include "MainWindow.h"

#include "state/AppModel.h"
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
    auto *timeControl = new TimeControl(model->time(), toolbar);
    m_timeControl = timeControl;
    toolbar->addWidget(timeControl);
    // The keyboard follows the reading order: the sidebar, the time range, then the cards left to
    // right and top to bottom, whichever was built first.
    const auto orderResourceView = [timeControl](ResourceView *view) {
        QWidget *previous = timeControl;
        QWidget::setTabOrder(previous, view);
        previous = view;
        for (auto *card : view->cards()) {
            QWidget::setTabOrder(previous, card->chart());
            previous = card->chart();
        }
    };
    QWidget::setTabOrder(m_content->sidebar()->findChild<QWidget *>(QStringLiteral("addProjectButton")), timeControl);
    connect(m_content, &ContentView::resourceViewShown, this, orderResourceView);
    if (auto *view = m_content->resourceView())
        orderResourceView(view);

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
    view->addSeparator();
    // Every range has its key, listed here so it can be found.
    int number = 1;
    for (const auto preset : allCases<WindowPreset>()) {
        auto *choose = view->addAction(title(preset));
        choose->setObjectName(QStringLiteral("preset.") + rawValue(preset));
        choose->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_0 + number++)));
        connect(choose, &QAction::triggered, time, [time, preset] { time->setPreset(preset); });
    }
    auto *compare = view->addAction(QStringLiteral("Compare with the Past"));
    compare->setObjectName(QStringLiteral("toggleComparison"));
    compare->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    compare->setCheckable(true);
    connect(compare, &QAction::triggered, time, [time] { time->toggleComparison(); });
    // Enabled only while zoomed, so Escape is otherwise left to whatever has the focus.
    auto *back = view->addAction(QString());
    back->setObjectName(QStringLiteral("leaveRange"));
    back->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(back, &QAction::triggered, time, [time] { time->setRange(std::nullopt); });
    auto *backButton = new QToolButton(toolbar);
    backButton->setObjectName(QStringLiteral("leaveRangeButton"));
    backButton->setDefaultAction(back);
    // A widget in a tool bar shows and hides through its action there.
    auto *backPlace = toolbar->insertWidget(toolbar->actions().constLast(), backButton);
    const auto showRange = [time, compare, back, backPlace] {
        compare->setChecked(time->comparison() != Comparison::none);
        back->setText(QStringLiteral("Back to ") + title(time->preset()));
        back->setEnabled(time->range().has_value());
        backPlace->setVisible(time->range().has_value());
    };
    for (auto signal :
        {&TimeRangeModel::rangeChanged, &TimeRangeModel::presetChanged, &TimeRangeModel::comparisonChanged})
        connect(time, signal, this, showRange);
    showRange();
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
    m_timeControl->setTimeDisplay(display);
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
}

} // namespace nbr
