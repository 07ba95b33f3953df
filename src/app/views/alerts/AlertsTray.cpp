/*
 * Keeps a tray icon, its tool tip and its menu in step with the open alerts, the workspace's
 * projects and the user's choice. update() is the common path: it refreshes the icon and the menu,
 * then settles whether the icon is visible. It runs at construction, on the model's signals and
 * after a change made here. Entries that concern the window only emit signals, leaving the window
 * to the receiver, while the mute entries act on the notifier directly.
 */
#include "views/alerts/AlertsTray.h"

#include "AppLogging.h"
#include "alerts/AlertsModel.h"
#include "alerts/Notifier.h"
#include "state/AppModel.h"
#include "state/OnCallModels.h"
#include "time/TimeTexts.h"
#include "views/alerts/SeverityStyle.h"
#include "views/style/Icons.h"
#include "views/style/Theme.h"

#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QSystemTrayIcon>

namespace nbr {

const QString AlertsTray::shownSettingKey = QStringLiteral("alertTrayShown");

namespace {
constexpr int iconSize = 64;

// The Nimbrel symbol, with the number of open alerts on a red badge when there are any.
QIcon trayIcon(int open)
{
    QPixmap pixmap = Icons::pixmap(QStringLiteral("nimbrel"), Theme::systemBlue(), iconSize);
    if (open <= 0)
        return QIcon(pixmap);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QString text = open > 99 ? QStringLiteral("99+") : QString::number(open);
    QFont font = QApplication::font();
    font.setBold(true);
    // "99+" is the only text longer than two characters, and it gets the smaller font to fit the
    // icon.
    font.setPixelSize(text.size() > 2 ? 20 : 28);
    painter.setFont(font);
    // At least as wide as its height of 36, so with a corner radius of 18 a short number sits in a
    // circle. A text 40 pixels wide makes a badge of 52, which starts at x = 64 - 52 = 12 and ends
    // at the icon's right edge.
    const double width = std::max<double>(36, QFontMetricsF(font).horizontalAdvance(text) + 12);
    const QRectF badge(iconSize - width, 0, width, 36);
    painter.setPen(Qt::NoPen);
    painter.setBrush(SeverityStyle::color(Severity::critical));
    painter.drawRoundedRect(badge, 18, 18);
    painter.setPen(Qt::white);
    painter.drawText(badge, Qt::AlignCenter, text);
    return QIcon(pixmap);
}
} // namespace

AlertsTray::AlertsTray(AppModel *model, Notifier *notifier, std::shared_ptr<QSettings> settings, QObject *parent)
    : QObject(parent)
    , m_model(model)
    , m_notifier(notifier)
    , m_settings(std::move(settings))
    , m_icon(new QSystemTrayIcon(this))
    , m_menu(new QMenu)
{
    m_menu->setObjectName(QStringLiteral("trayMenu"));
    m_icon->setContextMenu(m_menu);
    // A click on the icon itself opens the window, as "Open Nimbrel" does.
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Other reasons, such as a middle click or the request for the context menu, do not open
        // the window.
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            Q_EMIT openRequested();
    });
    // The quiet hour ends by itself: the menu says how things stand when it opens.
    connect(m_menu, &QMenu::aboutToShow, this, &AlertsTray::rebuildMenu);
    connect(model->onCall()->alerts(), &AlertsModel::alertsChanged, this, &AlertsTray::update);
    connect(model->projects(), &ProjectsModel::workspaceChanged, this, &AlertsTray::update);
    update();
}

AlertsTray::~AlertsTray()
{
    // The menu has no parent, since this object is not a widget, and setContextMenu() does not
    // take ownership, so it is deleted here. The icon is a child and goes with this object.
    delete m_menu;
}

bool AlertsTray::isWanted() const
{
    // Without a settings object, or with nothing stored under the key, the answer is yes.
    return !m_settings || m_settings->value(shownSettingKey, true).toBool();
}

void AlertsTray::setWanted(bool wanted)
{
    if (wanted == isWanted())
        return;
    // Stored before update(), which reads the choice back through isWanted().
    if (m_settings)
        m_settings->setValue(shownSettingKey, wanted);
    update();
    Q_EMIT wantedChanged(wanted);
}

bool AlertsTray::shouldShow() const
{
    return isWanted() && !m_model->projects()->workspace().projects.isEmpty();
}

void AlertsTray::update()
{
    // The icon and the menu are refreshed even when the icon stays hidden, so they are current
    // once it appears.
    updateIcon();
    rebuildMenu();
    const bool show = shouldShow();
    // Asked anew at each update, so a tray that turns up later is used from the next update on.
    // The flag holds back only the log line, not the check.
    if (show && !QSystemTrayIcon::isSystemTrayAvailable()) {
        if (!m_unavailableLogged)
            qCInfo(lcApp) << "the tray icon is not shown: this desktop has no system tray";
        m_unavailableLogged = true;
        m_icon->hide();
        return;
    }
    m_icon->setVisible(show);
}

void AlertsTray::updateIcon()
{
    const auto *alerts = m_model->onCall()->alerts();
    const int open = alerts->openCount();
    // The pixmap is drawn again only when the count changes. m_shownCount starts at -1, which
    // matches no real count, so the first call draws the icon even for 0. The tool tip is written
    // each time, because the quiet state can change while the count stays the same.
    if (open != m_shownCount) {
        m_shownCount = open;
        m_icon->setIcon(trayIcon(open));
    }
    QString tip = QStringLiteral("Nimbrel: ");
    if (open == 0)
        tip += QStringLiteral("no open alerts");
    else
        tip += QString::number(open) + (open == 1 ? QStringLiteral(" open alert") : QStringLiteral(" open alerts"));
    if (m_notifier && m_notifier->isQuiet())
        tip += QStringLiteral(", notifications muted");
    m_icon->setToolTip(tip);
}

void AlertsTray::rebuildMenu()
{
    // The action that asked for the rebuild may be the one being triggered: let it finish first.
    for (auto *old : m_menu->actions()) {
        // Removing takes the entry off the menu at once; only its deletion waits for the event
        // loop.
        m_menu->removeAction(old);
        old->deleteLater();
    }
    auto *open = m_menu->addAction(QStringLiteral("Open Nimbrel"));
    open->setObjectName(QStringLiteral("trayOpen"));
    connect(open, &QAction::triggered, this, &AlertsTray::openRequested);
    m_menu->addSeparator();

    const auto *alerts = m_model->onCall()->alerts();
    const auto &rows = alerts->openAlerts();
    auto *heading = m_menu->addAction(rows.isEmpty() ? QStringLiteral("No open alerts")
            : rows.size() == 1                       ? QStringLiteral("1 open alert")
                                                     : QString::number(rows.size()) + QStringLiteral(" open alerts"));
    heading->setObjectName(QStringLiteral("trayCount"));
    // Disabled, so it reads as a heading and cannot be chosen.
    heading->setEnabled(false);
    for (qsizetype i = 0; i < std::min<qsizetype>(rows.size(), listedAlerts); ++i) {
        const auto &row = rows[i];
        // The names go in as they are, and "&" is doubled once the whole text is put together:
        // "R&D" becomes "R&&D", which the menu shows as "R&D".
        QString text = displayName(row.severity) + QStringLiteral(" \u00B7 ") + row.policyName
            + QStringLiteral(" \u2014 ") + row.resourceName + QStringLiteral(" (") + row.target.project + u')';
        if (alerts->isMuted(row))
            text += QStringLiteral(", muted");
        // Menus read "&" as a shortcut's mark; the names are shown as they stand.
        text.replace(u'&', QStringLiteral("&&"));
        auto *action = m_menu->addAction(text);
        action->setObjectName(QStringLiteral("trayAlert.") + QString::number(i));
        // The name is captured by value, because the model's rows may have changed by the time the
        // entry is chosen.
        connect(action, &QAction::triggered, this, [this, name = row.alert.name] { Q_EMIT alertRequested(name); });
    }
    // With 11 open alerts the eight entries above are followed by "3 more…"; with exactly eight
    // there is no such entry.
    if (rows.size() > listedAlerts) {
        auto *more = m_menu->addAction(QString::number(rows.size() - listedAlerts) + QStringLiteral(" more\u2026"));
        more->setObjectName(QStringLiteral("trayMore"));
        connect(more, &QAction::triggered, this, [this] { Q_EMIT alertRequested(QString()); });
    }

    if (m_notifier) {
        m_menu->addSeparator();
        if (m_notifier->isQuiet()) {
            // The dereference relies on isQuiet() being true only while quietUntil() holds a time.
            const auto until = *m_notifier->quietUntil();
            auto *note = m_menu->addAction(QStringLiteral("Notifications muted until ")
                + TimeTexts::instant(until, m_display.locale, m_display.zone()));
            note->setObjectName(QStringLiteral("trayQuietNote"));
            note->setEnabled(false);
            auto *unquiet = m_menu->addAction(QStringLiteral("Unmute Notifications"));
            unquiet->setObjectName(QStringLiteral("trayUnquiet"));
            connect(unquiet, &QAction::triggered, this, [this] {
                // No signal of the notifier is connected in this class, so update() has to be
                // called by hand for the tool tip and the menu to follow.
                m_notifier->setQuietUntil(std::nullopt);
                update();
            });
        } else {
            auto *quiet = m_menu->addAction(QStringLiteral("Mute Notifications for 1 Hour"));
            quiet->setObjectName(QStringLiteral("trayQuiet"));
            connect(quiet, &QAction::triggered, this, [this] {
                // The hour, 3600 seconds, is counted from the alerts model's own now() and not
                // from the system clock.
                m_notifier->setQuietUntil(m_model->onCall()->alerts()->now().addSecs(3600));
                update();
            });
        }
    }
    m_menu->addSeparator();
    auto *quit = m_menu->addAction(QStringLiteral("Quit Nimbrel"));
    quit->setObjectName(QStringLiteral("trayQuit"));
    connect(quit, &QAction::triggered, qApp, &QCoreApplication::quit);
}

} // namespace nbr
