/*
 * Joins the notifier and the tray to a main window. The constructor makes both as children and
 * connects their signals, so a request to show an alert ends in showAlert(), whichever of the two
 * it came from. The window is looked up anew for each request, and without one the request is
 * dropped.
 */
#include "views/alerts/AlertsDesktop.h"

#include "MainWindow.h"
#include "alerts/AlertsModel.h"
#include "alerts/Notifier.h"
#include "state/AppModel.h"
#include "state/OnCallModels.h"
#include "views/accessibility/Announcements.h"
#include "views/alerts/AlertsPage.h"
#include "views/alerts/AlertsTray.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>

namespace nbr {

namespace {
// The selection that shows the list of open alerts.
const QString alertsSelection = QStringLiteral("@alerts");
} // namespace

AlertsDesktop::AlertsDesktop(AppModel *model, Options options, QObject *parent)
    : QObject(parent)
    , m_model(model)
{
    auto *onCall = model->onCall();
    m_notifier = new Notifier(onCall->alerts(), onCall->mutes(),
        Notifier::Options{options.cacheFolder, options.settings, model->clock(),
            [model](const QUrl &url) { model->openURL(url); }, options.bus},
        this);
    // Made after the notifier, because the tray's constructor takes it and already asks it whether
    // notifications are quiet.
    m_tray = new AlertsTray(model, m_notifier, options.settings, this);
    connect(m_notifier, &Notifier::showRequested, this, &AlertsDesktop::showAlert);
    connect(m_notifier, &Notifier::announced, this, &AlertsDesktop::announce);
    connect(m_tray, &AlertsTray::openRequested, this, &AlertsDesktop::raiseWindow);
    connect(m_tray, &AlertsTray::alertRequested, this, &AlertsDesktop::showAlert);
}

AlertsDesktop::~AlertsDesktop() = default;

void AlertsDesktop::setWindow(MainWindow *window)
{
    m_window = window;
}

void AlertsDesktop::setTimeDisplay(const TimeDisplay &display)
{
    m_tray->setTimeDisplay(display);
}

MainWindow *AlertsDesktop::window() const
{
    if (m_window)
        return m_window;
    // m_window turns null by itself when its window is destroyed, and then the first other main
    // window found is used.
    for (auto *widget : QApplication::topLevelWidgets()) {
        if (auto *other = qobject_cast<MainWindow *>(widget))
            return other;
    }
    return nullptr;
}

MainWindow *AlertsDesktop::raiseWindow()
{
    auto *window = this->window();
    if (!window)
        return nullptr;
    // A plain show() would leave a minimized window minimized, while showNormal() on the others
    // would undo a maximized one.
    if (window->isMinimized())
        window->showNormal();
    else
        window->show();
    window->raise();
    window->activateWindow();
    return window;
}

void AlertsDesktop::showAlert(const QString &alertName)
{
    auto *window = raiseWindow();
    if (!window)
        return;
    // An empty name skips the lookup and ends, like an unknown one, at the list with no alert
    // picked.
    const auto row = alertName.isEmpty() ? std::nullopt : m_model->onCall()->alerts()->alert(alertName);
    // A closed alert is no longer in the list: what is left to see is its span on the charts.
    if (row && !row->alert.isOpen()) {
        AlertsPage::openAlert(m_model, *row);
        return;
    }
    m_model->projects()->setSelection(alertsSelection);
    // Looked up after the selection is set, so that a page created while it is being set is found
    // too.
    if (auto *page = window->findChild<AlertsPage *>(); page && row)
        page->showAlert(alertName);
}

void AlertsDesktop::announce(const QString &text)
{
    auto *window = this->window();
    if (!window)
        return;
    // A label of its own that never shows: what it last said is what a screen reader reads out.
    auto *speaker = window->findChild<QLabel *>(QStringLiteral("alertAnnouncement"), Qt::FindDirectChildrenOnly);
    // Made at the first announcement in a window and found by its object name from then on; as the
    // window's child it goes away with it.
    if (!speaker) {
        speaker = new QLabel(window);
        speaker->setObjectName(QStringLiteral("alertAnnouncement"));
        speaker->hide();
    }
    // Both texts are set before the event goes out, so a reader that answers the event by querying
    // the label gets the new words.
    speaker->setText(text);
    speaker->setAccessibleName(text);
    QAccessibleValueChangeEvent event(speaker, text);
    Announcements::announce(&event);
}

} // namespace nbr
