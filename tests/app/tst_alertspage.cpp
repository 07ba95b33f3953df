// The alert list as the engineer on call meets it: what is firing, newest first, narrowed by the
// filter, each row named for a screen reader; choosing an alert opens its resource on the alert's
// span; the policy's documentation shown as text, its links opened only when clicked; mutes; and
// the tray's menu.
#include "AlertsAppFixture.h"
#include "LookAt.h"
#include "MainWindow.h"
#include "alerts/AlertMutes.h"
#include "alerts/AlertTable.h"
#include "alerts/AlertZoom.h"
#include "alerts/Notifier.h"
#include "views/accessibility/Announcements.h"
#include "views/alerts/AlertDetails.h"
#include "views/alerts/AlertsDesktop.h"
#include "views/alerts/AlertsPage.h"
#include "views/alerts/AlertsTray.h"
#include "views/style/Palettes.h"

#include <QAccessible>
#include <QDBusConnection>
#include <QHeaderView>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QToolButton>
#include <QTreeView>

using namespace nbr;
using namespace nbr::test;

namespace {

// Reads the rows top to bottom, so one comparison checks both the order and which rows the filter
// let through. Only the part after the last slash is kept: "projects/shop-prod/alerts/c" gives
// "c".
QStringList ids(const AlertTable &table)
{
    QStringList result;
    for (int row = 0; row < table.rowCount(); ++row)
        result.append(table.index(row, 0).data(AlertTable::AlertNameRole).toString().section(u'/', -1));
    return result;
}

// The darkest pixel of an area of the widget as drawn: where its text is.
int darkest(QWidget *widget, const QRect &area)
{
    // The grab draws the area into an image whose size can differ from the area's on a scaled
    // screen, so the loops run over the image's own width and height. An empty area gives 255. The
    // result stands for the text only where dark text lies on a light ground, so callers measure
    // in the light palette.
    const QImage image = widget->grab(area).toImage();
    int lightness = 255;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            lightness = std::min(lightness, QColor(image.pixel(x, y)).lightness());
    return lightness;
}

// A bus that is not there: the notifier still decides and announces, and sends nothing.
QDBusConnection noBus()
{
    return QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/nimbrel-test"), QStringLiteral("none"));
}

// Separators become "-", so a single list comparison covers the texts, their order and how they
// are grouped.
QStringList menuTexts(const QMenu *menu)
{
    QStringList texts;
    for (const auto *action : menu->actions())
        texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

// Looks among the menu's own actions, not inside submenus, and gives nullptr when none has that
// object name. Going by object name keeps the lookup apart from the wording shown to the user.
QAction *action(const QMenu *menu, const QString &name)
{
    for (auto *action : menu->actions())
        if (action->objectName() == name)
            return action;
    return nullptr;
}

// What a person would see once the layouts and the palette have caught up.
void look(QWidget *widget, const QString &name)
{
    QTest::qWait(30);
    lookAt(widget, name);
}

// Lives outside the test class because the observer is a plain function and can capture nothing.
// It outlasts a single test, so a test that listens clears it first.
QStringList announced;
void keepAnnouncement(QAccessibleEvent *event)
{
    // The cast below is valid for value changes alone, so the type is checked before it.
    if (event->type() == QAccessible::ValueChanged)
        announced.append(static_cast<QAccessibleValueChangeEvent *>(event)->value().toString());
}

} // namespace

// Qt Test calls init() and cleanup() around each test function and each of its data rows, so every
// run has its own rig. The tests put alerts into the rig, build a page or tray on its model, then
// call rig->read() to bring the alerts in. Pages are locals of the test function, so they are gone
// before cleanup() drops the rig beneath them.
class TestAlertsPage : public QObject
{
    Q_OBJECT

    std::unique_ptr<AlertsAppFixture> rig;
    // A fixed locale and zone keep the expected texts the same on whatever machine runs the tests.
    TimeDisplay utc{QLocale(QLocale::English, QLocale::UnitedKingdom), ZoneChoice::utc};

    // Three alerts: two on checkout (a critical one two hours old, an error one an hour old) and
    // a warning on a service discovery does not know, ten minutes old.
    AppModel *threeAlerts()
    {
        // The arguments are the alert's id, its age in seconds, the policy's id and name, then
        // optionally severity and service. The ids are added as a, c, b while newest first is b,
        // c, a, so a list that kept the order of arrival or sorted by id would be noticed.
        rig->openOnCheckout("a", 7200, "p1", "Checkout is slow");
        rig->openOnCheckout("c", 3600, "p3", "Checkout errors", "ERROR");
        rig->openOnCheckout("b", 600, "p2", "Payments queue backs up", "WARNING", "payments");
        // The result is handed back unchecked: QVERIFY returns from the function it stands in, so
        // each test has to check the pointer itself before using it.
        return rig->shop();
    }

private Q_SLOTS:
    void init() { rig = std::make_unique<AlertsAppFixture>(); }
    void cleanup()
    {
        // The palette and the observer belong to the whole process, not to the rig. They are put
        // back here rather than at the end of a test because a failed check leaves the test early,
        // and the next test would inherit them.
        rig.reset();
        Palettes::apply(false);
        Announcements::setObserver(nullptr);
    }

    void listNewestFirstFilteredAndNamed()
    {
        auto *model = threeAlerts();
        QVERIFY(model);
        AlertsPage page(model, utc);
        page.resize(1100, 700);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        auto *summary = page.findChild<QLabel *>(QStringLiteral("alertsSummary"));
        // This text can be checked only before rig->read(), which replaces it with the count.
        QCOMPARE(summary->text(), QStringLiteral("Reading alerts\u2026"));
        QVERIFY(rig->read());

        // Ages of 600, 3600 and 7200 seconds put b first, then c, then a. The row numbers used
        // below rest on this order: row 1 is c.
        QCOMPARE(ids(*page.table()), (QStringList{"b", "c", "a"}));
        QCOMPARE(summary->text(), QStringLiteral("3 open alerts in 1 project"));
        auto *table = page.table();
        QCOMPARE(table->index(1, AlertTable::PolicyColumn).data().toString(), QStringLiteral("Checkout errors"));
        QCOMPARE(table->index(1, AlertTable::ResourceColumn).data().toString(), QStringLiteral("checkout"));
        QCOMPARE(table->index(1, AlertTable::ProjectColumn).data().toString(), QStringLiteral("shop-prod"));
        // Opened 3600 seconds before the rig's time, which is shown as one hour.
        QCOMPARE(table->index(1, AlertTable::OpenForColumn).data().toString(), QStringLiteral("1 h"));
        // The service discovery does not know is named from the alert's labels.
        QCOMPARE(table->index(0, AlertTable::ResourceColumn).data().toString(), QStringLiteral("payments"));

        // Each row says itself to a screen reader, and the keyboard walks the rows.
        auto *list = page.list();
        auto *accessible = QAccessible::queryAccessibleInterface(list);
        QVERIFY(accessible && accessible->tableInterface());
        // One cell is asked, yet the name expected of it tells the whole row, so a listener need
        // not walk the columns to learn what the alert is.
        auto *cell = accessible->tableInterface()->cellAt(1, AlertTable::SeverityColumn);
        QVERIFY(cell);
        QCOMPARE(cell->text(QAccessible::Name),
            QStringLiteral("Error alert Checkout errors on checkout in shop-prod, open for 1 h, condition ")
                + rig->latency);
        page.filterField()->setFocus();
        // Down in the filter field hands the focus to the list with row 0 current; the second
        // Down, sent to the list, moves on to row 1, which is c.
        QTest::keyClick(page.filterField(), Qt::Key_Down);
        QVERIFY(list->hasFocus());
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(page.currentAlert(), QStringLiteral("projects/shop-prod/alerts/c"));
        QCOMPARE(page.details()->findChild<QLabel *>(QStringLiteral("alertPolicy"))->text(),
            QStringLiteral("Checkout errors"));
        look(&page, QStringLiteral("alerts-light"));
        Palettes::apply(true);
        look(&page, QStringLiteral("alerts-dark"));
        Palettes::apply(false);

        // The filter narrows as it is typed, and says how many of how many are shown.
        QTest::keyClicks(page.filterField(), QStringLiteral("checkout"));
        QCOMPARE(ids(*table), (QStringList{"c", "a"}));
        QCOMPARE(summary->text(), QStringLiteral("3 open alerts in 1 project \u00B7 2 shown"));
        // The current alert stays current while it is shown.
        QCOMPARE(page.currentAlert(), QStringLiteral("projects/shop-prod/alerts/c"));
        // The field now reads "checkout critical". Both words have to fit a row: c is on checkout
        // but is an error, so a alone remains.
        QTest::keyClicks(page.filterField(), QStringLiteral(" critical"));
        QCOMPARE(ids(*table), QStringList{"a"});
        // The letter joins the last word, making "criticalx", which fits no row. The message then
        // quotes the filter just as it was typed.
        QTest::keyClicks(page.filterField(), QStringLiteral("x"));
        auto *empty = page.findChild<QLabel *>(QStringLiteral("alertsEmpty"));
        QVERIFY(empty->isVisible());
        QCOMPARE(empty->text(), QStringLiteral("No open alert matches \u201Ccheckout criticalx\u201D."));
        // Escape empties the filter, which brings back all three rows and shows the list again.
        QTest::keyClick(page.filterField(), Qt::Key_Escape);
        QCOMPARE(ids(*table), (QStringList{"b", "c", "a"}));
        QVERIFY(list->isVisible());
    }

    // Projects whose alerts this account may not read say so, once each, under the filter.
    void notesPerProject()
    {
        // Set before the read, so that the first answer for this project is already the refusal.
        rig->alerting.refuse(
            QStringLiteral("ledger"), 403, QStringLiteral("Permission monitoring.alerts.list denied."));
        auto *model = rig->shop({QStringLiteral("shop-prod"), QStringLiteral("ledger")});
        QVERIFY(model);
        AlertsPage page(model, utc);
        page.show();
        // One refused project does not make the read fail as a whole.
        QVERIFY(rig->read());
        auto *notes = page.findChild<QLabel *>(QStringLiteral("alertNotes"));
        QVERIFY(notes->isVisible());
        QCOMPARE(notes->text(),
            QStringLiteral(
                "ledger: Alerts are not readable with this account: Permission monitoring.alerts.list denied."));
        // The other project answered with no alerts, so the summary counts what could be read and
        // leaves the refusal to the note.
        QCOMPARE(page.findChild<QLabel *>(QStringLiteral("alertsSummary"))->text(), QStringLiteral("No open alerts"));
    }

    void choosingOpensTheSpan_data()
    {
        // "how" picks the gesture, "alert" is the short id, and "selection" is what the project
        // list must have selected afterwards.
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("alert");
        QTest::addColumn<QString>("selection");
        QTest::newRow("Return") << "return"
                                << "c" << AlertsAppFixture::checkout;
        QTest::newRow("double click") << "double click"
                                      << "a" << AlertsAppFixture::checkout;
        QTest::newRow("Show Charts") << "button"
                                     << "c" << AlertsAppFixture::checkout;
        QTest::newRow("context menu's Show Charts") << "menu"
                                                    << "a" << AlertsAppFixture::checkout;
        // No discovered resource matches: its project.
        QTest::newRow("unmatched resource") << "return"
                                            << "b"
                                            << "shop-prod";
    }

    void choosingOpensTheSpan()
    {
        QFETCH(QString, how);
        QFETCH(QString, alert);
        QFETCH(QString, selection);
        auto *model = threeAlerts();
        QVERIFY(model);
        AlertsPage page(model, utc);
        page.resize(1100, 700);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QVERIFY(rig->read());
        const QString name = QStringLiteral("projects/shop-prod/alerts/") + alert;
        const auto row = rig->alerts()->alert(name);
        QVERIFY(row);

        // Moving through the list only shows the alert: the page stays.
        model->projects()->setSelection(QStringLiteral("@alerts"));
        const QModelIndex index = page.table()->indexOf(name);
        // visualRect() answers in the viewport's coordinates, which is why the mouse events below
        // go to the viewport and not to the list itself.
        const QRect place = page.list()->visualRect(index.siblingAtColumn(AlertTable::PolicyColumn));
        QTest::mouseClick(page.list()->viewport(), Qt::LeftButton, {}, place.center());
        QCOMPARE(page.currentAlert(), name);
        QCOMPARE(model->projects()->selection(), std::optional<QString>(QStringLiteral("@alerts")));
        // A single click sets no time range either; that is left to choosing the alert.
        QVERIFY(!model->time()->range());

        if (how == u"return") {
            QTest::keyClick(page.list(), Qt::Key_Return);
        } else if (how == u"double click") {
            QTest::mouseDClick(page.list()->viewport(), Qt::LeftButton, {}, place.center());
        } else if (how == u"button") {
            page.details()->findChild<QPushButton *>(QStringLiteral("showChartsButton"))->click();
        } else {
            // Queued before the menu is asked for, because the request below does not return while
            // the menu is open. The timer fires inside the menu's own event loop, where the menu
            // is the active popup. Were no menu up, nothing would be triggered and the comparison
            // after the branches would fail.
            QTimer::singleShot(0, &page, [] {
                auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
                if (menu && !menu->actions().isEmpty())
                    menu->actions().constFirst()->trigger();
                // Triggering an action from code does not close its menu. Closing it ends the
                // menu's event loop and lets the test go on.
                if (menu)
                    menu->close();
            });
            // The signal is sent directly in place of a right click, with the position in viewport
            // coordinates as the view itself would give it.
            Q_EMIT page.list()->customContextMenuRequested(place.center());
        }
        QCOMPARE(model->projects()->selection(), std::optional<QString>(selection));
        // The expected range is worked out from the same alert and the rig's own time, so the two
        // can be compared exactly.
        QCOMPARE(model->time()->range(), AlertZoom::window(*row, rig->f.now));
        // The range begins before the alert opened, so the charts also show what led up to it.
        QVERIFY(model->time()->range()->start < *row->alert.openTime);
    }

    // The documentation is the policy's text as it stands: no markup is drawn, nothing in it is
    // fetched, and its links open only when clicked.
    void documentationIsTextAndLinksWaitForAClick()
    {
        // The addresses in the documentation point at the rig's own server, so a fetch of any of
        // them would show up in its list of requests.
        const QString base = rig->f.google.url().toString();
        // The text holds an HTML image, a bold tag and a Markdown link, so reading it as either
        // kind of markup would change what is shown.
        auto policy = FakeAlerting::policy(QStringLiteral("shop-prod"), QStringLiteral("p1"),
            QStringLiteral("Checkout is slow"), QStringLiteral("CRITICAL"),
            QStringLiteral("Roll back the last deploy.\n<img src=\"") + base
                + QStringLiteral("/pixel.png\"> <b>now</b>\n[dashboard](") + base + QStringLiteral("/dashboard)"));
        // toObject() gives a copy, so the additions count only once the object is put back into
        // the policy below.
        auto documentation = policy.value(QStringLiteral("documentation")).toObject();
        documentation.insert(QStringLiteral("subject"), QStringLiteral("Checkout p95 above 800 ms"));
        documentation.insert(QStringLiteral("links"),
            QJsonArray{QJsonObject{{QStringLiteral("displayName"), QStringLiteral("Runbook")},
                           {QStringLiteral("url"), QString(base + QStringLiteral("/runbook"))}},
                QJsonObject{{QStringLiteral("displayName"), QStringLiteral("Script")},
                    {QStringLiteral("url"), QStringLiteral("javascript:alert(1)")}}});
        policy.insert(QStringLiteral("documentation"), documentation);
        rig->alerting.setPolicies(QStringLiteral("shop-prod"), {policy});
        // The policy id "p1" ties this alert to the policy set up above.
        rig->openOnCheckout("a", 7200, "p1", "Checkout is slow");
        auto *model = rig->shop();
        QVERIFY(model);
        AlertsPage page(model, utc);
        page.resize(1100, 700);
        page.show();
        QVERIFY(rig->read());
        QVERIFY(page.showAlert(QStringLiteral("projects/shop-prod/alerts/a")));

        auto *text = page.details()->findChild<QLabel *>(QStringLiteral("documentation"));
        // A label left on its default format would guess from the content and could draw the tags
        // as rich text.
        QCOMPARE(text->textFormat(), Qt::PlainText);
        QCOMPARE(text->text(), rig->alerts()->openAlerts().constFirst().documentation->content);
        QVERIFY(text->text().contains(QStringLiteral("<b>now</b>")));
        QCOMPARE(page.details()->findChild<QLabel *>(QStringLiteral("documentationSubject"))->text(),
            QStringLiteral("Checkout p95 above 800 ms"));
        // Only the web link is offered.
        const auto links = page.details()->findChildren<QPushButton *>(QRegularExpression(QStringLiteral("^link\\.")));
        // The script link gets no button at all, rather than a disabled one.
        QCOMPARE(links.size(), 1);
        QCOMPARE(links.constFirst()->text(), QStringLiteral("Runbook"));
        // The tooltip lets the user see the full address before clicking.
        QCOMPARE(links.constFirst()->toolTip(), base + QStringLiteral("/runbook"));
        look(&page, QStringLiteral("alerts-documentation"));

        // Gives a fetch or an opening set off by merely showing the page time to happen before the
        // checks.
        QTest::qWait(100);
        QVERIFY(rig->f.openedURLs.isEmpty());
        links.constFirst()->click();
        QCOMPARE(rig->f.openedURLs, QList<QUrl>{QUrl(base + QStringLiteral("/runbook"))});
        page.details()->findChild<QPushButton *>(QStringLiteral("consoleButton"))->click();
        // The console's address comes after the runbook's in the list of opened addresses, hence
        // the last entry.
        QCOMPARE(rig->f.openedURLs.constLast().host(), QStringLiteral("console.cloud.google.com"));
        // Nothing the documentation names was ever fetched.
        for (const auto &request : rig->f.google.requests())
            QVERIFY2(!request.path.startsWith("/pixel") && !request.path.startsWith("/dashboard")
                    && !request.path.startsWith("/runbook"),
                request.path.constData());
    }

    void linksOnlyToWebPages_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("opens");
        QTest::newRow("https") << "https://runbooks.example.com/p1" << true;
        QTest::newRow("http") << "http://wiki.internal/page" << true;
        QTest::newRow("script") << "javascript:alert(1)" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        // With a single slash the rest is read as a path, so the scheme is right but the host is
        // empty. The scheme alone is therefore not enough.
        QTest::newRow("no host") << "https:/nohost" << false;
        QTest::newRow("other scheme") << "ssh://host/x" << false;
    }

    void linksOnlyToWebPages()
    {
        QFETCH(QString, url);
        QFETCH(bool, opens);
        // The rule is a static function, so it can be checked without building a page.
        QCOMPARE(AlertDetails::opens(QUrl(url)), opens);
    }

    // A muted policy's alerts still list, dimmed; unmuted, they are drawn as before.
    void muteDimsAndUnmuteRestores()
    {
        auto *model = threeAlerts();
        QVERIFY(model);
        AlertsPage page(model, utc);
        page.resize(1100, 700);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QVERIFY(rig->read());
        auto *list = page.list();
        const QString slow = QStringLiteral("projects/shop-prod/alerts/a");
        // Worked out afresh on each call, so it follows the alert's row wherever the list has put
        // it.
        const auto policyCell
            = [&] { return list->visualRect(page.table()->indexOf(slow).siblingAtColumn(AlertTable::PolicyColumn)); };
        // The current row is highlighted: the muted one is looked at from another one.
        QVERIFY(page.showAlert(QStringLiteral("projects/shop-prod/alerts/b")));
        QTest::qWait(50);
        // Taken before the mute with the row not current; the two later measurements are made in
        // the same state so that they can be compared.
        const int before = darkest(list->viewport(), policyCell());
        // Makes the alert current, so that the mute button in the details acts on its policy.
        QVERIFY(page.showAlert(slow));
        auto *mute = page.details()->findChild<QToolButton *>(QStringLiteral("muteButton"));
        QVERIFY(mute->isVisible());
        QStringList choices;
        for (const auto *choice : mute->menu()->actions())
            choices.append(choice->text());
        QCOMPARE(choices, (QStringList{"Mute for 1 Hour", "Mute for 8 Hours", "Mute Until Resolved"}));
        action(mute->menu(), QStringLiteral("mute.hour"))->trigger();
        auto *mutes = model->onCall()->mutes();
        // The mute is kept under the policy's name, not the alert's, so it covers whatever that
        // policy raises.
        const auto muted = mutes->muteOf(QStringLiteral("projects/shop-prod/alertPolicies/p1"));
        QVERIFY(muted);
        QCOMPARE(muted->until, std::optional(rig->f.now.addSecs(3600)));
        // Row 2 is a, the muted policy's alert. Row 1 is c, on the same service but from policy
        // p3, and must stay unmuted.
        QVERIFY(page.table()->index(2, 0).data(AlertTable::MutedRole).toBool());
        QVERIFY(!page.table()->index(1, 0).data(AlertTable::MutedRole).toBool());
        auto *note = page.details()->findChild<QLabel *>(QStringLiteral("mutedNote"));
        QVERIFY(note->isVisible());
        QVERIFY(note->text().startsWith(QStringLiteral("Muted until ")));
        QVERIFY(!mute->isVisible());

        page.showAlert(QStringLiteral("projects/shop-prod/alerts/b"));
        QTest::qWait(50);
        const int dimmed = darkest(list->viewport(), policyCell());
        // Dimmed text is lighter in the light palette. If the darkest pixel was 30 before, it now
        // has to be 71 or more, a gap wide enough not to be mistaken for a small drawing
        // difference.
        QVERIFY2(dimmed > before + 40, qPrintable(QStringLiteral("%1 → %2").arg(before).arg(dimmed)));
        page.showAlert(slow);
        look(&page, QStringLiteral("alerts-muted"));

        page.details()->findChild<QPushButton *>(QStringLiteral("unmuteButton"))->click();
        QVERIFY(!mutes->isMuted(QStringLiteral("projects/shop-prod/alertPolicies/p1")));
        page.showAlert(QStringLiteral("projects/shop-prod/alerts/b"));
        QTest::qWait(50);
        // An exact match is asked for, since the same cell is drawn in the same state as at first.
        QCOMPARE(darkest(list->viewport(), policyCell()), before);

        // Until resolved, from the list's own menu.
        QTimer::singleShot(0, &page, [] {
            // As with the chart menu, this runs inside the open menu's event loop. The pointer may
            // be null, so the lookup and the closing each check it.
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (auto *until = menu ? action(menu, QStringLiteral("mute.untilResolved")) : nullptr)
                until->trigger();
            if (menu)
                menu->close();
        });
        Q_EMIT list->customContextMenuRequested(policyCell().center());
        const auto untilResolved = mutes->muteOf(QStringLiteral("projects/shop-prod/alertPolicies/p1"));
        QVERIFY(untilResolved);
        // A mute with no end time is how "until resolved" is kept.
        QVERIFY(!untilResolved->until);
    }

    void trayMenu()
    {
        auto *model = threeAlerts();
        QVERIFY(model);
        QVERIFY(rig->read());
        // The notifier and the tray are given the same settings, through which the choices made
        // below are kept.
        Notifier notifier(
            rig->alerts(), model->onCall()->mutes(), {{}, rig->f.settings(), model->clock(), {}, noBus()});
        AlertsTray tray(model, &notifier, rig->f.settings());
        tray.setTimeDisplay(utc);
        tray.update();
        QCOMPARE(menuTexts(tray.menu()),
            (QStringList{"Open Nimbrel", "-", "3 open alerts",
                QStringLiteral("Warning \u00B7 Payments queue backs up \u2014 payments (shop-prod)"),
                QStringLiteral("Error \u00B7 Checkout errors \u2014 checkout (shop-prod)"),
                QStringLiteral("Critical \u00B7 Checkout is slow \u2014 checkout (shop-prod)"), "-",
                "Mute Notifications for 1 Hour", "-", "Quit Nimbrel"}));
        QCOMPARE(tray.icon()->toolTip(), QStringLiteral("Nimbrel: 3 open alerts"));

        // The tray only asks, by signal, for the window or an alert to be shown, so the spies are
        // enough and no window is needed.
        QSignalSpy open(&tray, &AlertsTray::openRequested);
        QSignalSpy chosen(&tray, &AlertsTray::alertRequested);
        action(tray.menu(), QStringLiteral("trayOpen"))->trigger();
        QCOMPARE(open.size(), 1);
        // The number counts from 0 in the menu's order, newest first: 0 is b, 1 is c.
        action(tray.menu(), QStringLiteral("trayAlert.1"))->trigger();
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen.constFirst().constFirst().toString(), QStringLiteral("projects/shop-prod/alerts/c"));

        // Muting for an hour quiets the notifier; the menu then offers to undo it.
        action(tray.menu(), QStringLiteral("trayQuiet"))->trigger();
        // Kept in the settings to the second.
        QVERIFY(notifier.quietUntil());
        QCOMPARE(notifier.quietUntil()->toSecsSinceEpoch(), rig->f.now.addSecs(3600).toSecsSinceEpoch());
        // Sends the signal a menu gives just before it opens, without putting a popup on the
        // screen.
        Q_EMIT tray.menu()->aboutToShow();
        QVERIFY(action(tray.menu(), QStringLiteral("trayQuietNote"))
                    ->text()
                    .startsWith(QStringLiteral("Notifications muted until ")));
        QCOMPARE(tray.icon()->toolTip(), QStringLiteral("Nimbrel: 3 open alerts, notifications muted"));
        action(tray.menu(), QStringLiteral("trayUnquiet"))->trigger();
        QVERIFY(!notifier.isQuiet());

        // Shown while a project is added, unless the user said no; the choice is kept.
        QVERIFY(tray.shouldShow());
        tray.setWanted(false);
        QVERIFY(!tray.shouldShow());
        // A second tray built on the same settings has to find the choice there, which a value
        // held in the first tray alone would not pass.
        QVERIFY(!AlertsTray(model, &notifier, rig->f.settings()).isWanted());
        // Wanted again, so that the missing project is the one reason left for hiding the tray.
        tray.setWanted(true);
        model->projects()->removeProject(QStringLiteral("shop-prod"));
        QVERIFY(!tray.shouldShow());
    }

    // A new alert is told to screen readers once; "Show" brings the window to the alert list.
    void newAlertIsAnnouncedAndShown()
    {
        // Set before the window is built, so that anything said during start-up is caught as well.
        Announcements::setObserver(keepAnnouncement);
        announced.clear();
        auto *model = rig->shop();
        QVERIFY(model);
        MainWindow window(model);
        // The window lives on the stack, so closing it must not delete it.
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        AlertsDesktop desktop(model, {{}, rig->f.settings(), noBus()});
        desktop.setWindow(&window);
        window.show();
        QVERIFY(rig->read());
        // Starting up with no open alerts says nothing. The alert is opened after this first read,
        // so the next read meets it as new.
        QVERIFY(announced.isEmpty());

        const QString name = rig->openOnCheckout("a", 30, "p1", "Checkout is slow");
        QVERIFY(rig->read());
        QCOMPARE(announced, QStringList{QStringLiteral("Checkout is slow: Critical \u00B7 checkout in shop-prod")});
        // Reads the same open alert a second time; the count must stay at one.
        QVERIFY(rig->read());
        QCOMPARE(announced.size(), 1);

        desktop.showAlert(name);
        QCOMPARE(model->projects()->selection(), std::optional<QString>(QStringLiteral("@alerts")));
        // A closed alert has left the list: its charts open on its span.
        rig->alerting.close(name, rig->f.now);
        // The list learns of the closing through a read, so showing the alert before it would
        // still lead to the list.
        QVERIFY(rig->read());
        desktop.showAlert(name);
        QCOMPARE(model->projects()->selection(), std::optional<QString>(AlertsAppFixture::checkout));
        QVERIFY(model->time()->range());
    }
};

// Makes an application with widgets and runs the private slots as tests. The moc include after it
// is needed because a class with Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(TestAlertsPage)
#include "tst_alertspage.moc"
