// What a screen reader meets, through Qt's own accessibility interfaces: every control on the
// keyboard's path has a name and a role, in reading order; cards describe their data; a chart's
// instant moves from the keyboard and its read-out is announced.
#include "MainWindow.h"
#include "ModelFixture.h"
#include "alerts/AlertsModel.h"
#include "cards/CardTexts.h"
#include "health/ServiceHealthModel.h"
#include "loading/PanelLoad.h"
#include "state/OnCallModels.h"
#include "templates/Templates.h"
#include "views/accessibility/Accessibility.h"
#include "views/accessibility/Announcements.h"
#include "views/chart/MetricChart.h"
#include "views/dashboard/PanelCard.h"
#include "views/dashboard/ResourceView.h"
#include "views/dialogs/AddProjectSheet.h"
#include "views/dialogs/SettingsView.h"
#include "views/sidebar/SidebarView.h"
#include "views/window/ContentView.h"
#include "views/window/TimeControl.h"

#include <QAccessible>
#include <QLabel>
#include <QTest>
#include <QTreeView>

using namespace nbr;
using namespace nbr::test;

namespace {
// Keeps type and target of every accessibility event while a test runs.
struct CapturedEvent {
    QAccessible::Event type;
    QObject *object;
    QString value;
    // Where the event is about an interface without an object of its own (a chart's point):
    // that interface, and its name when it was told.
    QAccessibleInterface *interface = nullptr;
    QString name;
};
QList<CapturedEvent> events;

void capture(QAccessibleEvent *event)
{
    QString value;
    if (event->type() == QAccessible::ValueChanged)
        value = static_cast<QAccessibleValueChangeEvent *>(event)->value().toString();
    CapturedEvent captured{event->type(), event->object(), value, nullptr, QString()};
    if (!event->object()) {
        captured.interface = event->accessibleInterface();
        captured.name = captured.interface ? captured.interface->text(QAccessible::Name) : QString();
    }
    events.append(captured);
}

// The value the last ValueChanged event told.
QString lastValueAnnounced()
{
    for (auto it = events.crbegin(); it != events.crend(); ++it) {
        if (it->type == QAccessible::ValueChanged)
            return it->value;
    }
    return {};
}

int countOf(QAccessible::Event type, QObject *object)
{
    return int(std::count_if(events.cbegin(), events.cend(),
        [&](const CapturedEvent &event) { return event.type == type && event.object == object; }));
}

// Every name an accessible subtree gives, depth first.
void collectNames(QAccessibleInterface *node, QStringList &names, int depth = 0)
{
    if (!node || depth > 6)
        return;
    names.append(node->text(QAccessible::Name));
    for (int i = 0; i < node->childCount(); ++i)
        collectNames(node->child(i), names, depth + 1);
}
} // namespace

class TestAccessibility : public QObject
{
    Q_OBJECT

    std::unique_ptr<ModelFixture> f;

    // The demo dashboard on checkout-api with every card loaded.
    std::unique_ptr<AppModel> demoModel()
    {
        auto model = f->makeModel();
        model->projects()->addDemoProject();
        [&] { QTRY_VERIFY(model->projects()->discovering().isEmpty()); }();
        return model;
    }

    // One card of the demo's checkout-api, shown but not yet told it is on screen.
    static std::unique_ptr<PanelCard> demoCard(AppModel *model, const char *panel)
    {
        const auto checkout = *model->projects()->resource(*model->projects()->selection());
        auto *load = new PanelLoad(
            model->time(), model->projects(), checkout, *Templates::panel(QString::fromLatin1(panel), checkout));
        auto card = std::make_unique<PanelCard>(model, load);
        load->setParent(card.get());
        card->resize(400, 220);
        card->show();
        return card;
    }

    static bool allLoaded(const ResourceView *view)
    {
        for (const auto *card : view->cards())
            if (card->load()->loadsStarted() == 0 || card->load()->isLoading())
                return false;
        return !view->cards().isEmpty();
    }

private Q_SLOTS:
    void initTestCase()
    {
        Accessibility::install();
        Announcements::setObserver(capture);
    }

    void init()
    {
        f = std::make_unique<ModelFixture>();
        events.clear();
    }

    void cleanup() { f.reset(); }

    // One pass of Tab through the demo dashboard: every stop has a name and a role, in the order
    // sidebar, add button, time control, then the cards left to right and top to bottom.
    void tabPassNamesEveryControl()
    {
        auto model = demoModel();
        MainWindow window(model.get());
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        window.resize(1280, 820);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *view = window.content()->resourceView();
        QVERIFY(view);
        QTRY_VERIFY(allLoaded(view));

        QWidget *start = window.content()->sidebar()->tree();
        QList<QWidget *> stops;
        QWidget *current = start;
        do {
            if (current->isVisible() && current->isEnabled() && (current->focusPolicy() & Qt::TabFocus))
                stops.append(current);
            current = current->nextInFocusChain();
        } while (current != start && stops.size() < 100);

        QStringList pass;
        for (auto *stop : stops) {
            auto *node = QAccessible::queryAccessibleInterface(stop);
            QVERIFY(node);
            const QString name = node->text(QAccessible::Name);
            QVERIFY2(!name.isEmpty(), stop->metaObject()->className());
            QVERIFY(node->role() != QAccessible::NoRole);
            pass.append(QString::number(node->role(), 16) + u' ' + name);
        }
        qInfo().noquote() << "Tab stops (role in hex, name):" << pass.join(QStringLiteral(" | "));

        const auto indexOf = [&](QWidget *widget) { return stops.indexOf(widget); };
        auto *add = window.content()->sidebar()->findChild<QWidget *>(QStringLiteral("addProjectButton"));
        auto *time = window.findChild<TimeControl *>();
        QVERIFY(indexOf(add) > indexOf(start));
        QVERIFY(indexOf(time) > indexOf(add));
        int previous = indexOf(time);
        for (auto *card : view->cards()) {
            QVERIFY(indexOf(card->chart()) > previous);
            previous = indexOf(card->chart());
        }

        // The sidebar's rows say what they are and what their marks mean (once the launch's
        // discovery is over and the window's first reads of the alerts and the service health are
        // in: the demo has an alert open on checkout-api, a budget burning fast, a failing check).
        QTRY_VERIFY(model->projects()->discovering().isEmpty());
        const QString demo = DemoSource::projectID;
        QTRY_VERIFY(model->onCall()->alerts()->hasRead(demo) && model->onCall()->health()->isSettled(demo));
        window.content()->sidebar()->tree()->expandAll();
        QStringList names;
        collectNames(QAccessible::queryAccessibleInterface(window.content()->sidebar()->tree()), names);
        QVERIFY2(names.contains(QStringLiteral("Cloud Run service checkout-api in demo-shop-prod, open alert")),
            qPrintable(names.join(u"|")));
        QVERIFY(names.contains(QStringLiteral("Cloud Run service web-frontend in demo-shop-prod")));
        QVERIFY(names.contains(QStringLiteral("Cloud Run, 3 resources")));
        QVERIFY(names.contains(
            QStringLiteral("Project demo-shop-prod, demo data, open alert, budget burning fast or a failing check")));
        QVERIFY(names.contains(QStringLiteral("Alerts, 1 open")));
        QVERIFY(names.contains(QStringLiteral("All projects, overview of every project")));
        QVERIFY(names.contains(QStringLiteral("Service health of demo-shop-prod")));
    }

    // The settings window and the add-project sheet: every control the keyboard reaches is named.
    void dialogsNameEveryControl()
    {
        f->settings()->setValue("accounts", QStringList{QStringLiteral("ops@example.com")});
        auto model = f->makeModel();
        const std::unique_ptr<QWidget> settings(new SettingsView(model->accounts(), nullptr));
        const std::unique_ptr<QWidget> sheet(new AddProjectSheet(model->projects(), model->accounts()));
        for (QWidget *dialog : {settings.get(), sheet.get()}) {
            dialog->show();
            QVERIFY(QTest::qWaitForWindowExposed(dialog));
            for (auto *widget : dialog->findChildren<QWidget *>()) {
                if (!widget->isVisible() || !(widget->focusPolicy() & Qt::TabFocus))
                    continue;
                auto *node = QAccessible::queryAccessibleInterface(widget);
                QVERIFY(node && node->role() != QAccessible::NoRole);
                QVERIFY2(!node->text(QAccessible::Name).isEmpty(),
                    qPrintable(
                        dialog->objectName() + u' ' + widget->metaObject()->className() + u' ' + widget->objectName()));
            }
        }
    }

    // A card is a group named by its title; its description gives the value and each series'
    // latest, lowest and highest point. It is announced when the card's state changes, not when
    // the sliding window reloads.
    void cardDescribesItsData()
    {
        auto model = demoModel();
        auto card = demoCard(model.get(), "run.latency");
        auto *node = QAccessible::queryAccessibleInterface(card.get());
        QCOMPARE(node->role(), QAccessible::Grouping);
        QCOMPARE(node->text(QAccessible::Name), QStringLiteral("Latency"));
        QCOMPARE(node->text(QAccessible::Description), QStringLiteral("Loading"));
        auto *spinner = card->findChild<QWidget *>(QStringLiteral("spinner"));
        QCOMPARE(QAccessible::queryAccessibleInterface(spinner)->text(QAccessible::Name), QStringLiteral("Loading"));

        events.clear();
        card->setOnScreen(true);
        QTRY_VERIFY(!card->load()->isLoading());
        QCOMPARE(card->load()->series().size(), 2);
        const QString description = node->text(QAccessible::Description);
        const auto &p95 = card->load()->series().constFirst();
        QVERIFY2(description.startsWith(
                     format(MetricUnit::milliseconds, p95.latest()->value) + QStringLiteral(". p95: latest ")),
            qPrintable(description));
        QVERIFY(description.contains(QStringLiteral(". p50: latest ")));
        double lowest = p95.points.constFirst().value;
        double highest = lowest;
        for (const auto &point : p95.points) {
            lowest = std::min(lowest, point.value);
            highest = std::max(highest, point.value);
        }
        QVERIFY(description.contains(QStringLiteral(", lowest ") + format(MetricUnit::milliseconds, lowest) + u' '));
        QVERIFY(description.contains(QStringLiteral(", highest ") + format(MetricUnit::milliseconds, highest) + u' '));
        QCOMPARE(countOf(QAccessible::DescriptionChanged, card.get()), 1);

        // The clock slides: the card reloads, its description follows, nothing is announced.
        f->now = f->now.addSecs(60);
        model->time()->setNow(f->now);
        QVERIFY(card->load()->isLoading());
        QTRY_VERIFY(!card->load()->isLoading());
        QCOMPARE(countOf(QAccessible::DescriptionChanged, card.get()), 1);
        QCOMPARE(QAccessible::queryAccessibleInterface(card->chart())->text(QAccessible::Description),
            node->text(QAccessible::Description));
    }

    // With the chart focused, the arrow keys walk its points; the card shows the value there and
    // the chart's read-out is announced.
    void keyboardMovesTheInstant()
    {
        auto model = demoModel();
        auto card = demoCard(model.get(), "run.requests");
        card->setOnScreen(true);
        QVERIFY(QTest::qWaitForWindowExposed(card.get()));
        QTRY_VERIFY(!card->load()->isLoading());
        auto *chart = card->chart();
        auto *node = QAccessible::queryAccessibleInterface(chart);
        QCOMPARE(node->role(), QAccessible::Chart);
        QCOMPARE(node->text(QAccessible::Name), QStringLiteral("Requests chart"));
        chart->setFocus();
        QTRY_VERIFY(chart->hasFocus());
        const auto &points = card->load()->series().constFirst().points;
        QVERIFY(points.size() > 3);
        auto *value = card->findChild<QLabel *>(QStringLiteral("value"));

        events.clear();
        QTest::keyClick(chart, Qt::Key_End);
        QCOMPARE(chart->hoverDate(), points.constLast().date);
        QTest::keyClick(chart, Qt::Key_Left);
        QCOMPARE(chart->hoverDate(), points[points.size() - 2].date);
        const QString shown = format(MetricUnit::perSecond, points[points.size() - 2].value);
        QCOMPARE(value->text(), shown);
        QCOMPARE(node->text(QAccessible::Value),
            CardTexts::spokenInstant(points[points.size() - 2].date) + QStringLiteral(": ") + shown);
        QCOMPARE(countOf(QAccessible::ValueChanged, chart), 2);
        QCOMPARE(lastValueAnnounced(), node->text(QAccessible::Value));

        // Each step puts the focus on the point stepped to, a child of the chart named by the
        // read-out there: what a screen reader speaks.
        QCOMPARE(node->childCount(), int(points.size()));
        const auto &focus = events.constLast();
        QCOMPARE(focus.type, QAccessible::Focus);
        QVERIFY(focus.interface);
        QCOMPARE(focus.interface, node->child(int(points.size()) - 2));
        QCOMPARE(node->indexOfChild(focus.interface), int(points.size()) - 2);
        QCOMPARE(focus.interface->parent(), node);
        QCOMPARE(focus.name, node->text(QAccessible::Value));
        QVERIFY(focus.interface->state().focused);
        QVERIFY(!node->child(0)->state().focused);
        QCOMPARE(focus.interface->role(), QAccessible::ListItem);
        // Any other point is named by what the card would say there, before anyone steps to it.
        const auto &first = points.constFirst();
        QCOMPARE(node->child(0)->text(QAccessible::Name),
            CardTexts::spokenInstant(first.date) + QStringLiteral(": ") + format(MetricUnit::perSecond, first.value));
        // As a number, the chart's value is the point's.
        QCOMPARE(node->valueInterface()->currentValue().toDouble(), points[points.size() - 2].value);

        QTest::keyClick(chart, Qt::Key_Right);
        QCOMPARE(chart->hoverDate(), points.constLast().date);
        QTest::keyClick(chart, Qt::Key_Right); // stays on the last point
        QCOMPARE(chart->hoverDate(), points.constLast().date);
        QTest::keyClick(chart, Qt::Key_Home);
        QCOMPARE(chart->hoverDate(), points.constFirst().date);
        QTest::keyClick(chart, Qt::Key_Escape);
        QCOMPARE(chart->hoverDate(), std::nullopt);
        QCOMPARE(node->text(QAccessible::Value), QString());
    }
};

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
