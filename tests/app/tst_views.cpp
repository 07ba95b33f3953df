/*
 * Drives the sidebar, cards, resource view and main window as real widgets on a model whose clock,
 * workspace folder and Google answers come from a fixture. A test builds its model with
 * demoModel() for generated data, with realProject() for scripted HTTP answers, or by hand when it
 * needs its own source; it then puts a view on the model, acts on one side and checks the other.
 * Discovery and panel loads finish on the event loop, so their results are awaited with QTRY_
 * macros, while a plain QCOMPARE straight after an action also claims that the effect is
 * immediate. Views are declared after the model they use, so they are destroyed before it.
 */
#include "DrawnRow.h"
#include "MainWindow.h"
#include "ModelFixture.h"
#include "cards/CardTexts.h"
#include "chart/ChartMath.h"
#include "loading/PanelLoad.h"
#include "net/Rfc3339.h"
#include "sidebar/SidebarFilter.h"
#include "sidebar/SidebarModel.h"
#include "storage/WorkspaceStore.h"
#include "templates/Templates.h"
#include "time/TimeTexts.h"
#include "values/ConsoleLink.h"
#include "values/SeriesExport.h"
#include "views/chart/MetricChart.h"
#include "views/dashboard/CardMenu.h"
#include "views/dashboard/PanelCard.h"
#include "views/dashboard/QueryWindow.h"
#include "views/dashboard/ResourceView.h"
#include "views/sidebar/SidebarDelegate.h"
#include "views/sidebar/SidebarView.h"
#include "views/style/Theme.h"
#include "views/window/ContentView.h"
#include "views/window/TimeControl.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <QTreeView>

using namespace nbr;
using namespace nbr::test;

namespace {
// The workspace JSON in realProject() spells the same address out again, so the two must change
// together, or the stored sign-in and the project entry would name different accounts.
const QString account = QStringLiteral("ops@example.com");

// The sidebar's rows of a kind as the list shows them (what the filter lets through), in order.
QList<QPersistentModelIndex> rowsOf(const SidebarView &sidebar, SidebarModel::RowKind kind)
{
    // Persistent indexes follow their row through inserts and removals and turn invalid when it is
    // removed. Tests hold them across a rediscovery to tell a row that stayed from one that was
    // made anew; plain indexes must not be kept over such changes.
    QList<QPersistentModelIndex> rows;
    const auto *shown = sidebar.shownRows();
    // A std::function, because the lambda calls itself by name. A parent is visited before its
    // children, so the result runs from top to bottom as the list does. The walk follows the model
    // and not the tree's expansion, so rows inside closed groups are found too.
    const std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &parent) {
        for (int row = 0; row < shown->rowCount(parent); ++row) {
            const auto index = shown->index(row, 0, parent);
            if (index.data(SidebarModel::RowKindRole).toInt() == kind)
                rows.append(index);
            // Descends whether or not the row matched, since the wanted kind may sit at any depth.
            walk(index);
        }
    };
    walk({});
    return rows;
}

// Whether anything but the background is drawn inside a rectangle of an image.
bool drawnIn(const QImage &image, const QRect &area, const QColor &background)
{
    // QRect's bottom() and right() are the last pixels inside the rectangle, hence <=. Callers may
    // pass an area reaching past the image: valid() skips those pixels, so they count as not
    // drawn. An empty area gives false, so a check that something is drawn should also check that
    // its rectangle is not empty.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.valid(x, y) && QColor(image.pixel(x, y)) != background)
                return true;
    return false;
}

// The darkest colour in a picture: its text, on a light background.
QColor paintedTextColor(const QImage &image)
{
    // A picture with nothing darker than white gives white back. Thin antialiased strokes may
    // never reach the pen's full colour, so callers compare lightness with a tolerance and not
    // colours for equality.
    QColor darkest = Qt::white;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (QColor(image.pixel(x, y)).lightness() < darkest.lightness())
                darkest = QColor(image.pixel(x, y));
    return darkest;
}

// Builds one page of a time series answer holding a single series. With an empty list that series
// is still there, only without points, which is a different case from an answer of {} with no
// series at all; firstSeriesDecidesTheValue() needs the former and cardStates() the latter.
QJsonObject pointsPage(const QList<std::pair<QString, double>> &points)
{
    // The points go out in the order given; nothing here sorts them.
    QJsonArray array;
    for (const auto &[endTime, value] : points)
        array.append(QJsonObject{
            {"interval", QJsonObject{{"endTime", endTime}}}, {"value", QJsonObject{{"doubleValue", value}}}});
    return {{"timeSeries", QJsonArray{QJsonObject{{"points", array}}}}};
}
} // namespace

// The private slots are what Qt Test runs, one by one, with a slot ending in _data feeding rows to
// its namesake. The functions above them are plain helpers and must stay outside the slots
// section, or they would be taken for tests.
class TestViews : public QObject
{
    Q_OBJECT

    std::unique_ptr<ModelFixture> f;

    // A real project whose reads the fake Google answers with `handler` (token requests aside).
    std::unique_ptr<AppModel> realProject(std::function<FakeResponse(const RecordedRequest &)> handler)
    {
        // The sign-in is stored before the model is made, so the account named by the workspace
        // entry already has a token to refresh when the first read goes out.
        f->storeSignedIn(account, QStringLiteral("1//r"));
        // The handler is copied into the lambda because requests arrive long after this function
        // has returned. What a test's own lambda captures by reference must still outlive the
        // model. Token requests are answered here, so the test's handler sees only the reads it is
        // about.
        f->google.setHandler([handler](const RecordedRequest &request) {
            if (request.path == "/token")
                return FakeResponse::json({{"access_token", "ya29.t"}});
            return handler(request);
        });
        // Written before makeModel(), since the model takes its projects from this file. The "app"
        // billing choice is what sidebarNotes() later expects to find marked in the project's
        // menu.
        f->folder.write(QStringLiteral("Nimbrel/workspace.json"),
            R"({"projects":[{"projectID":"shop-prod","account":"ops@example.com","readBilling":"app"}]})");
        // Handed back without start(): a test that wants the project's resources discovered calls
        // it itself, after building its view.
        return f->makeModel();
    }

    // A model with the demo project discovered and its first service selected (null if the
    // discovery did not end).
    std::unique_ptr<AppModel> demoModel()
    {
        auto model = f->makeModel();
        model->projects()->addDemoProject();
        // Null is returned instead of failing here, because QVERIFY leaves the function with a
        // bare return and so works only in a void one. Callers therefore begin with
        // QVERIFY(model). When the model does come back, a resource is selected, and tests
        // dereference selection() on the strength of that.
        if (!QTest::qWaitFor([&] { return model->projects()->discovering().isEmpty(); }, 5000))
            return nullptr;
        return model;
    }

    // Makes a shown card for one panel with its load under way. The panel lookup is dereferenced
    // unchecked, so the id has to be one that exists for the resource's kind. The caller owns the
    // card.
    static PanelCard *shownCard(AppModel *model, const Resource &resource, const char *panel)
    {
        auto *load = new PanelLoad(
            model->time(), model->projects(), resource, *Templates::panel(QString::fromLatin1(panel), resource));
        auto *card = new PanelCard(model, load);
        // The card becomes the load's owner, so deleting the card is enough. A test must not keep
        // a load pointer beyond its card.
        load->setParent(card);
        card->resize(400, 220);
        card->show();
        // Being on screen is what lets a card load, so this comes last, once the card has its
        // size. Tests rely on the load having begun by the time they get the card: cardStates()
        // checks isLoading() with no wait, and counts this as load number one.
        card->setOnScreen(true);
        return card;
    }

private Q_SLOTS:
    void init()
    {
        // Runs before each test function and each data row, so the clock, the workspace folder,
        // the HTTP handler and the recorded URLs never carry over from one to the next.
        f = std::make_unique<ModelFixture>();
        // Starts from the real time and then stands still until a test assigns it again, which is
        // why tests can compare times exactly.
        f->now = QDateTime::currentDateTimeUtc();
    }
    // Runs after the test function has returned, when its local models and views are already
    // destroyed, so nothing is left that still uses the fixture.
    void cleanup() { f.reset(); }

    void detailStates()
    {
        auto model = f->makeModel();
        ContentView content(model.get());
        // Nothing was written to the workspace folder, so there is no project and the welcome page
        // shows.
        QCOMPARE(content.detail(), ContentView::Detail::welcome);
        content.findChild<QPushButton *>(QStringLiteral("tryDemoButton"))->click();
        // Selected before the demo discovery answers.
        QCOMPARE(content.detail(), ContentView::Detail::notFound);
        // The page moves on from "not found" without another click: the selection was made ahead
        // of the answer and starts to resolve once discovery brings the resource.
        QTRY_COMPARE(content.detail(), ContentView::Detail::resource);
        const auto *first = content.resourceView();
        QCOMPARE(first->resource().name, QStringLiteral("checkout-api"));
        QCOMPARE(first->cards().size(), 6);

        // With the resource already known, selecting it takes effect at once, so the new view is
        // checked without turning the event loop.
        model->projects()->setSelection(QStringLiteral("demo-shop-prod/cloudSQL/orders-db"));
        QVERIFY(content.resourceView() != first); // a fresh view for another resource
        QCOMPARE(ResourceView::subtitle(content.resourceView()->resource()),
            QStringLiteral("Cloud SQL database \u00B7 PostgreSQL \u00B7 demo-shop-prod"));
        // No selection has two faces. While a project remains, the page asks to pick a resource;
        // once the last project is removed, it goes back to the welcome page.
        model->projects()->setSelection(std::nullopt);
        QCOMPARE(content.detail(), ContentView::Detail::pickResource);
        model->projects()->removeProject(DemoSource::projectID);
        QCOMPARE(content.detail(), ContentView::Detail::welcome);
    }

    void workspaceAlert()
    {
        // The broken file must be in place before the model is made, as that is when it is read.
        f->folder.write(QStringLiteral("Nimbrel/workspace.json"), "not json");
        auto model = f->makeModel();
        ContentView content(model.get());
        content.show();
        QVERIFY(content.workspaceAlert());
        QVERIFY(content.workspaceAlert()->informativeText().startsWith(u"Your saved workspace could not be read"));
        QCOMPARE(content.workspaceAlert()->text(), QStringLiteral("Your workspace could not be read"));
        // Dismissing the box has to clear the warning in the model too, not only close the box.
        // The clearing may come with a later event, so it is waited for.
        content.workspaceAlert()->button(QMessageBox::Ok)->click();
        QTRY_COMPARE(model->projects()->workspaceWarning(), std::nullopt);
    }

    void refreshAndTimeControl()
    {
        auto model = f->makeModel();
        MainWindow window(model.get());
        // The window lives on the stack, so Qt must not delete it when it closes; the scope's end
        // destroys it.
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        auto *control = window.findChild<TimeControl *>();
        QCOMPARE(control->text(), QStringLiteral("Last 6 hours"));
        // The fixture's time moves, but the model does not see it until something asks, here the
        // refresh action. The comparison that follows needs no wait, so the trigger must update
        // the model's clock directly.
        f->now = f->now.addSecs(45);
        window.refreshAction()->trigger();
        QCOMPARE(model->time()->now(), f->now);
        QCOMPARE(window.refreshAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
        // Choosing the current preset moves the clock; another one changes the label.
        f->now = f->now.addSecs(45);
        // "hours6" is already the preset, so code that reacted only to a change of preset would
        // miss this click and leave the clock 45 seconds behind.
        control->menu()->findChild<QAction *>(QStringLiteral("hours6"))->trigger();
        QCOMPARE(model->time()->now(), f->now);
        control->menu()->findChild<QAction *>(QStringLiteral("days7"))->trigger();
        QCOMPARE(control->text(), QStringLiteral("Last 7 days"));
        QCOMPARE(model->time()->preset(), WindowPreset::days7);
    }

    void sidebarRowsAndMenu()
    {
        auto model = f->makeModel();
        // demoModel() is not used here because it waits for discovery to end, and the first checks
        // need a project still being discovered. Nothing up to the first QTRY_ may turn the event
        // loop for the same reason.
        model->projects()->addDemoProject();
        SidebarView sidebar(model.get());
        sidebar.resize(260, 600);
        sidebar.show(); // lays the list out at its width, without turning the event loop
        auto *tree = sidebar.tree();
        const QColor background = tree->palette().color(QPalette::Base);
        // The header draws a turning arc while the project's resources are looked for.
        const QPersistentModelIndex header = rowsOf(sidebar, SidebarModel::ProjectRow).constFirst();
        // Laid out anew on each call, because the arc's rectangle depends on whether the project
        // is being discovered at that moment. An empty rectangle means there is no arc.
        const auto busy
            = [&] { return sidebar.delegate()->headerLayout(drawnRow(sidebar, header).rect(), header).busy; };
        QVERIFY(!busy().isEmpty());
        QVERIFY(drawnIn(drawnRow(sidebar, header), busy(), background));
        QVERIFY(rowsOf(sidebar, SidebarModel::EmptyNoteRow).isEmpty()); // not while discovering
        QTRY_VERIFY(model->projects()->discovering().isEmpty());
        QVERIFY(busy().isEmpty());
        const QImage drawn = drawnRow(sidebar, header);
        const auto parts = sidebar.delegate()->headerLayout(drawn.rect(), header);
        // Nothing after "demo" (a letter's edge may spill a pixel or two).
        QVERIFY(!drawnIn(drawn, QRect(parts.demo.right() + 4, 0, drawn.width(), drawn.height()), background));
        // The emptiness check comes first: drawnIn() would answer false for an empty rectangle,
        // and the two conditions together say that the mark has a place and is really painted
        // there.
        QVERIFY(!parts.demo.isEmpty() && drawnIn(drawn, parts.demo, background));

        QStringList groups;
        for (const auto &group : rowsOf(sidebar, SidebarModel::GroupRow)) {
            groups.append(group.data().toString());
            // Only the group holding the selection is open.
            QCOMPARE(tree->isExpanded(group), group.data().toString() == u"Cloud Run");
            // Groups cannot be selected, so the highlight can stay on the row whose page is shown.
            QVERIFY(!(group.flags() & Qt::ItemIsSelectable));
        }
        QCOMPARE(groups,
            (QStringList{"Cloud Run", "Databases", "Load balancers", "Instance groups", "Buckets", "Google APIs"}));
        const auto resources = rowsOf(sidebar, SidebarModel::ResourceRow);
        // Twelve counts the resources of all six groups, although only one group is open, because
        // rowsOf() walks the model and not what is expanded.
        QCOMPARE(resources.size(), 12);
        QVERIFY(tree->selectionModel()->isSelected(resources[0]));
        // Moving the tree's current row drives the model's selection at once, which is the
        // opposite direction from detailStates(), where the model drives the view.
        tree->setCurrentIndex(resources[1]);
        QCOMPARE(model->projects()->selection(), QStringLiteral("demo-shop-prod/cloudRun/web-frontend"));

        // A clock tick alone changes no row (which would lose the user's scrolling).
        QSignalSpy removed(sidebar.shownRows(), &QAbstractItemModel::rowsRemoved);
        // The three spies cover the ways a list could be rebuilt: rows taken out, rows put in, or
        // the whole model reset. Counts cannot be negative, so a sum of 0 below means that none of
        // the three happened.
        QSignalSpy inserted(sidebar.shownRows(), &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(sidebar.shownRows(), &QAbstractItemModel::modelReset);
        model->time()->setNow(model->time()->now().addSecs(30));
        // Had the section been rebuilt on the tick, the header held since the start would have
        // turned invalid, even if an identical row stood in its place.
        QVERIFY(header.isValid());
        QCOMPARE(QModelIndex(header), QModelIndex(rowsOf(sidebar, SidebarModel::ProjectRow).constFirst()));
        QCOMPARE(removed.size() + inserted.size() + reset.size(), 0);

        // The demo project has no billing menu.
        std::unique_ptr<QMenu> menu(sidebar.projectMenu(DemoSource::projectID, nullptr));
        QStringList items;
        // The menu was made with no parent, so the unique_ptr is its only owner.
        for (auto *action : menu->actions())
            items.append(action->text());
        QCOMPARE(items, (QStringList{"Look for resources again", "", "Remove project"}));
        // "Remove project" is drawn in the destructive colour, and a click on it removes.
        menu->popup(QPoint(100, 100));
        // Clicks are sent to the menu at positions inside it, so it has to be on screen and laid
        // out first.
        QVERIFY(QTest::qWaitForWindowExposed(menu.get()));
        auto *removeLabel = menu->findChild<QLabel *>(QStringLiteral("removeLabel"));
        QVERIFY(removeLabel && removeLabel->isVisible());
        QCOMPARE(removeLabel->palette().color(removeLabel->foregroundRole()), Theme::destructive());
        // The click goes to the menu at the label's centre, not to the label itself, to show that
        // a label placed in a menu entry does not swallow it.
        const QPoint at = removeLabel->mapTo(menu.get(), removeLabel->rect().center());
        // QMenu makes the entry under the pointer active on mouse movement and triggers the active
        // one on release, so the move comes before the click.
        QTest::mouseMove(menu.get(), at);
        QTest::mouseClick(menu.get(), Qt::LeftButton, {}, at);
        QTRY_VERIFY(model->projects()->workspace().projects.isEmpty());
        QVERIFY(rowsOf(sidebar, SidebarModel::ProjectRow).isEmpty());
    }

    // A discovery arriving for one project changes only that project's section: the others keep
    // their very rows, the user's scrolling and the selection.
    void sidebarChangesOnlyTheChangedProject()
    {
        // A source whose bucket count the test can change between discoveries. The parameters are
        // taken by value, as a coroutine may still run after its caller's arguments are gone. The
        // co_return in each body is also what makes the function a coroutine.
        struct Listed : MetricsSource {
            int found = 30;
            QCoro::Task<QList<Resource>> discover(QString project, CancelToken) override
            {
                QList<Resource> resources;
                // Ids run from 0 to found - 1: with 30 the last is bucket-29, and bucket-30
                // appears only once found is 31. The test uses that to tell the second discovery
                // from the first.
                for (int i = 0; i < found; ++i)
                    resources.append(Resource(ResourceKind::bucket, project, QStringLiteral("bucket-%1").arg(i)));
                co_return resources;
            }
            QCoro::Task<QList<Series>> fetch(
                PanelTemplate, Resource, TimeWindow, CancelToken, std::shared_ptr<FetchNotes>) override
            {
                co_return {};
            }
            QCoro::Task<QList<QJsonObject>> list(QString, ListRequest, CancelToken) override { co_return {}; }
        };
        const auto source = std::make_shared<Listed>();
        auto env = f->environment();
        // One source object serves all three projects. Raising its count changes nothing by
        // itself; only the project that is rediscovered afterwards picks the new number up.
        env.sourceFor = [source](const ProjectEntry &) { return source; };
        Workspace workspace;
        for (const char *id : {"alpha-one", "beta-two", "gamma-three"})
            workspace.projects.append(ProjectEntry(QString::fromLatin1(id), account));
        // Saved before the AppModel is constructed. The model is built by hand here, not through
        // makeModel(), so that the replaced sourceFor is part of its environment from the start.
        WorkspaceStore::save(workspace, f->workspacePath());
        AppModel model(env);
        SidebarView sidebar(&model);
        // Kept low on purpose: the list has to be taller than the view, or there would be no
        // scroll position to lose.
        sidebar.resize(260, 300);
        sidebar.show();
        model.start();
        QTRY_VERIFY(model.projects()->discovering().isEmpty());
        // Selecting opens the group that holds the resource, which brings alpha-one's 30 buckets
        // into the scrolled list.
        model.projects()->setSelection(QStringLiteral("alpha-one/bucket/bucket-3"));
        auto *tree = sidebar.tree();
        const auto rowOf = [&](const QString &id) -> QPersistentModelIndex {
            for (const auto &row : rowsOf(sidebar, SidebarModel::ResourceRow))
                if (row.data(SidebarModel::ResourceIDRole) == id)
                    return row;
            // An id that is not listed gives an invalid index, so callers can test both presence
            // and absence with isValid().
            return {};
        };
        // Rows held from before: they must survive as the very same rows, not be made anew.
        const QPersistentModelIndex selected = rowOf(QStringLiteral("alpha-one/bucket/bucket-3"));
        const QPersistentModelIndex other = rowOf(QStringLiteral("beta-two/bucket/bucket-0"));
        QVERIFY(selected.isValid() && other.isValid() && tree->selectionModel()->isSelected(selected));
        // Halfway, so that a jump to the top and a jump to the end would both be noticed. If
        // everything fitted, the maximum would be 0 and the later comparison would prove nothing,
        // which the check for a value above 0 rules out.
        tree->verticalScrollBar()->setValue(tree->verticalScrollBar()->maximum() / 2);
        const int scrolled = tree->verticalScrollBar()->value();
        QVERIFY(scrolled > 0);

        source->found = 31;
        model.projects()->rediscover(QStringLiteral("gamma-three"));
        QTRY_VERIFY(model.projects()->discovering().isEmpty());
        QVERIFY(rowOf(QStringLiteral("gamma-three/bucket/bucket-30")).isValid());
        // The row found now is compared with the index held from before. If the section had been
        // rebuilt, the held index would be invalid and the two would differ, though the text on
        // screen would look the same.
        QCOMPARE(rowOf(QStringLiteral("alpha-one/bucket/bucket-3")), selected);
        QCOMPARE(rowOf(QStringLiteral("beta-two/bucket/bucket-0")), other);
        QVERIFY(tree->selectionModel()->isSelected(selected));
        QCOMPARE(tree->verticalScrollBar()->value(), scrolled);

        // Removing a project takes its rows and nothing else.
        model.projects()->removeProject(QStringLiteral("beta-two"));
        QVERIFY(!rowOf(QStringLiteral("beta-two/bucket/bucket-0")).isValid());
        // The held index of a removed row goes invalid, while the one in alpha-one still names its
        // row. Two of the three project headers are left.
        QVERIFY(!other.isValid());
        QCOMPARE(rowOf(QStringLiteral("alpha-one/bucket/bucket-3")), selected);
        QCOMPARE(rowsOf(sidebar, SidebarModel::ProjectRow).size(), 2);
    }

    // While a project's resources are looked for, the arc in its header turns, and only the arcs
    // are drawn again: the rest of the list is left as it is.
    void busyMarkRepaintsOnlyItself()
    {
        // A source whose discovery stays pending until the test ends it. It sleeps on its own
        // token and ignores the one passed in, so cancelling "stop" releases both projects at
        // once; the minute is far longer than the test's waits.
        struct Slow : MetricsSource {
            CancelToken stop = CancelToken::make();
            QCoro::Task<QList<Resource>> discover(QString, CancelToken) override
            {
                co_await sleepFor(std::chrono::minutes(1), stop);
                co_return {};
            }
            QCoro::Task<QList<Series>> fetch(
                PanelTemplate, Resource, TimeWindow, CancelToken, std::shared_ptr<FetchNotes>) override
            {
                co_return {};
            }
            QCoro::Task<QList<QJsonObject>> list(QString, ListRequest, CancelToken) override { co_return {}; }
        };
        const auto source = std::make_shared<Slow>();
        auto env = f->environment();
        env.sourceFor = [source](const ProjectEntry &) { return source; };
        Workspace workspace;
        for (const char *id : {"alpha-one", "beta-two"})
            workspace.projects.append(ProjectEntry(QString::fromLatin1(id), account));
        WorkspaceStore::save(workspace, f->workspacePath());
        AppModel model(env);
        SidebarView sidebar(&model);
        sidebar.resize(260, 300);
        sidebar.show();
        // A window that is not exposed gets no paint events, and those are what this test counts.
        QVERIFY(QTest::qWaitForWindowExposed(&sidebar));
        model.start();
        auto *tree = sidebar.tree();
        const auto first = rowsOf(sidebar, SidebarModel::ProjectRow)[0];
        const auto second = rowsOf(sidebar, SidebarModel::ProjectRow)[1];
        const QRect busy = sidebar.delegate()->headerLayout(tree->visualRect(first), first).busy;
        QVERIFY(!busy.isEmpty());
        // Both projects are being discovered, so two arcs turn. A repaint may cover either one or
        // both, and the allowed area is therefore the two rectangles joined.
        const QRegion arcs = QRegion(busy) + sidebar.delegate()->headerLayout(tree->visualRect(second), second).busy;
        // Records the region of each paint event and returns false, so the viewport still paints
        // itself. It is declared after the sidebar and so destroyed first; Qt drops an event
        // filter when its object goes.
        struct Paints : QObject {
            QList<QRegion> regions;
            bool eventFilter(QObject *, QEvent *event) override
            {
                if (event->type() == QEvent::Paint)
                    regions.append(static_cast<QPaintEvent *>(event)->region());
                return false;
            }
        } paints;
        tree->viewport()->installEventFilter(&paints);
        // Compares two pictures of the arc's own rectangle, so nothing else changing in the list
        // can pass for the turning.
        const QImage before = tree->viewport()->grab(busy).toImage();
        QTRY_VERIFY(tree->viewport()->grab(busy).toImage() != before); // it turns
        // Once the list has settled after the start, every repaint is of the arcs alone.
        QTRY_VERIFY(!paints.regions.isEmpty() && paints.regions.constLast().subtracted(arcs).isEmpty());
        // The paints from showing the list and starting the model covered more than the arcs, so
        // the record starts over once the latest one fits. Subtracting the arcs leaves an empty
        // region exactly when a repaint lies wholly inside them.
        paints.regions.clear();
        // Waits for three further repaints, so the check below covers several turns of the arc and
        // never runs over an empty list.
        QTRY_VERIFY(paints.regions.size() >= 3);
        for (const QRegion &region : std::as_const(paints.regions))
            QVERIFY(region.subtracted(arcs).isEmpty());
        // Lets both discoveries end now, while the model is still alive, without sitting out the
        // minute.
        source->stop.cancel();
        QTRY_VERIFY(model.projects()->discovering().isEmpty());
    }

    // Notes paint in the secondary colour and "demo" in the tertiary one (the colour on screen, not
    // the one set); a long error wraps at words to four lines ending in "…", with the whole text in
    // its tooltip, and its row grows and shrinks with the sidebar's width.
    void sidebarNoteLook()
    {
        const QString longError = QStringLiteral(
            "Google answered 403: Permission monitoring.timeSeries.list denied on resource (or it may not exist). "
            "Ask the project's owner for the Monitoring Viewer role, then look for resources again. This text goes on "
            "long enough to need more than four lines in any sidebar narrower than a whole screen.");
        // mid(21) cuts the 21 characters of "Google answered 403: " off the front, because the app
        // adds that prefix to the message itself. The fake sends only the rest, and the note
        // should then read exactly as longError.
        auto model
            = realProject([&](const RecordedRequest &) { return FakeResponse::googleError(403, longError.mid(21)); });
        // The demo project is added after the stored one, so shop-prod is the first header and the
        // demo the last, and the lookups below with constFirst() and constLast() depend on that
        // order.
        model->projects()->addDemoProject();
        SidebarView sidebar(model.get());
        sidebar.resize(260, 600);
        sidebar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sidebar));
        model->start();
        QTRY_VERIFY(model->projects()->discovering().isEmpty());
        auto *tree = sidebar.tree();
        const auto errors = rowsOf(sidebar, SidebarModel::ErrorNoteRow);
        QCOMPARE(errors.size(), 1);
        const QPersistentModelIndex note = errors.constFirst();
        // Asks for the lines at the row's present width on each call, so the same lambda serves
        // before and after the sidebar is resized.
        const auto lines = [&] { return sidebar.delegate()->noteLines(note, tree->visualRect(note).width()); };
        QTRY_VERIFY(lines().elided);
        QCOMPARE(note.data().toString(), longError);
        QCOMPARE(note.data(Qt::ToolTipRole).toString(), longError);
        QCOMPARE(lines().lines.size(), 4);
        QVERIFY(lines().lines.constLast().endsWith(QChar(0x2026)));
        // Joining the lines with line breaks makes a word cut in the middle visible as a piece
        // followed by a break, as "Permission" would be if it lost its last letter to the next
        // line.
        QVERIFY(!lines().lines.join(u'\n').contains(QStringLiteral("Permissio\n"))); // broken at words
        const int narrowHeight = tree->visualRect(note).height();
        // The row is as tall as the lines it draws.
        QVERIFY(narrowHeight >= 4 * QFontMetrics(Theme::caption(tree)).lineSpacing());
        // The row's height is worked out from noteWidth(). If that differed from the width
        // actually painted, the text would wrap differently than was measured and be cut off or
        // leave a gap.
        QCOMPARE(sidebar.delegate()->noteWidth(note), tree->visualRect(note).width());

        const QColor secondary = Theme::secondaryText(&sidebar);
        const QColor painted = paintedTextColor(tree->viewport()->grab(tree->visualRect(note)).toImage());
        // Lightness runs from 0 to 255. The painted text may differ from the secondary colour by
        // less than 16, room for antialiasing, and must be at least 41 lighter than the primary
        // colour, so that text drawn in the primary colour cannot pass.
        QVERIFY2(std::abs(painted.lightness() - secondary.lightness()) < 16,
            qPrintable(painted.name() + u' ' + secondary.name()));
        QVERIFY(painted.lightness() > Theme::primaryText(&sidebar).lightness() + 40);
        const auto demo = rowsOf(sidebar, SidebarModel::ProjectRow).constLast();
        const QRect demoMark = sidebar.delegate()->headerLayout(tree->visualRect(demo), demo).demo;
        QVERIFY(!demoMark.isEmpty());
        // The darkest pixel of "demo" must be lighter than that of the note: on a light background
        // this puts it one step fainter than secondary text.
        QVERIFY(paintedTextColor(tree->viewport()->grab(demoMark).toImage()).lightness() > painted.lightness());

        // A wider sidebar: fewer lines, a shorter row.
        sidebar.resize(700, 600);
        QTRY_VERIFY(tree->visualRect(note).height() < narrowHeight);
        QVERIFY(lines().lines.size() < 4);

        // The pointer's menu: on the error, copying its whole text; on a header, the project's
        // commands; elsewhere, none.
        const auto menuAt = [&](const QPoint &at) -> QMenu * {
            // Builds the event a right click would cause and sends it straight to the viewport,
            // with the same point in both local and screen coordinates. sendEvent() has to return
            // while the menu is still open, so this works only for a menu that is shown without
            // blocking.
            QContextMenuEvent event(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
            QCoreApplication::sendEvent(tree->viewport(), &event);
            QMenu *shown = nullptr;
            // Menus closed earlier may still be children of the sidebar, so only a visible one
            // counts. Null means that no menu opened, which is also why each menu is closed before
            // the next call.
            for (auto *menu : sidebar.findChildren<QMenu *>())
                if (menu->isVisible())
                    shown = menu;
            return shown;
        };
        auto *copy = menuAt(tree->visualRect(note).center());
        QVERIFY(copy);
        QCOMPARE(copy->actions().size(), 1);
        QCOMPARE(copy->actions().constFirst()->text(), QStringLiteral("Copy error"));
        copy->actions().constFirst()->trigger();
        // The clipboard holds the full error, although the row shows only its first four lines.
        QCOMPARE(QGuiApplication::clipboard()->text(), longError);
        copy->close();
        const auto header = rowsOf(sidebar, SidebarModel::ProjectRow).constFirst();
        auto *commands = menuAt(tree->visualRect(header).center());
        QVERIFY(commands);
        QCOMPARE(commands->objectName(), QStringLiteral("projectMenu"));
        QVERIFY(commands->findChild<QAction *>(QStringLiteral("app"))); // not the demo: who pays
        commands->close();
        const auto group = rowsOf(sidebar, SidebarModel::GroupRow).constFirst();
        QVERIFY(!menuAt(tree->visualRect(group).center()));
    }

    // Rows that show no page keep the shown page highlighted: arrowing onto a kind, clicking a
    // kind (which opens it). Rows that show one select it as the keyboard reaches them: the
    // project's header (its overview), then "Alerts" at the top.
    void highlightStaysOnTheShownResource()
    {
        auto model = demoModel();
        QVERIFY(model);
        SidebarView sidebar(model.get());
        sidebar.resize(260, 600);
        sidebar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sidebar));
        auto *tree = sidebar.tree();
        const auto selected = [&] {
            // Gives an empty string unless exactly one row is selected, so a lost highlight and a
            // doubled one both fail the comparisons.
            const auto rows = tree->selectionModel()->selectedRows();
            return rows.size() == 1 ? rows.constFirst().data(SidebarModel::SelectionRole).toString() : QString();
        };
        QCOMPARE(selected(), *model->projects()->selection());
        tree->setFocus();
        // Puts the keyboard's current row on the highlighted one, so that the next Up starts from
        // there.
        tree->setCurrentIndex(tree->selectionModel()->selectedRows().constFirst());
        QTest::keyClick(tree, Qt::Key_Up); // onto the "Cloud Run" group
        QTRY_COMPARE(selected(), *model->projects()->selection());
        // The literal is needed beside the comparison above: had the highlight and the model's
        // selection moved together, they would still agree with each other.
        QCOMPARE(*model->projects()->selection(), QStringLiteral("demo-shop-prod/cloudRun/checkout-api"));
        const auto databases = rowsOf(sidebar, SidebarModel::GroupRow)[1];
        QVERIFY(!tree->isExpanded(databases));
        // visualRect() is in the viewport's coordinates, so the click goes to the viewport and not
        // to the tree around it.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(databases).center());
        QVERIFY(tree->isExpanded(databases));
        QTRY_COMPARE(selected(), *model->projects()->selection());
        QCOMPARE(*model->projects()->selection(), QStringLiteral("demo-shop-prod/cloudRun/checkout-api"));

        // Starts from the first group, whose row above is the project's header, so a single Up
        // reaches it.
        tree->setCurrentIndex(rowsOf(sidebar, SidebarModel::GroupRow)[0]);
        QTest::keyClick(tree, Qt::Key_Up); // onto the project header
        QTRY_COMPARE(model->projects()->selection(), QStringLiteral("demo-shop-prod"));
        QCOMPARE(selected(), QStringLiteral("demo-shop-prod"));
        QTest::keyClick(tree, Qt::Key_Home); // onto "Alerts"
        QTRY_COMPARE(model->projects()->selection(), QStringLiteral("@alerts"));
        QTest::keyClick(tree, Qt::Key_Down); // onto "All projects"
        QTRY_COMPARE(model->projects()->selection(), QStringLiteral("@all"));
        QCOMPARE(selected(), QStringLiteral("@all"));
    }

    void sidebarNotes()
    {
        auto model = realProject([](const RecordedRequest &) { return FakeResponse::json({}); });
        SidebarView sidebar(model.get());
        model->start();
        QTRY_VERIFY(model->projects()->discovering().isEmpty());
        // An answer of {} lists nothing and is no error, so the project gets the "none found"
        // note.
        const auto empty = rowsOf(sidebar, SidebarModel::EmptyNoteRow);
        QCOMPARE(empty.size(), 1);
        QCOMPARE(empty.constFirst().data().toString(), QStringLiteral("No live resources found"));
        QVERIFY(!(empty.constFirst().flags() & Qt::ItemIsSelectable));

        // Billing menu: the stored choice carries the checkmark.
        std::unique_ptr<QMenu> menu(sidebar.projectMenu(QStringLiteral("shop-prod"), nullptr));
        auto *app = menu->findChild<QAction *>(QStringLiteral("app"));
        // The mark is read from the "current" property of the action. realProject() stored "app"
        // as the billing choice, so that one carries it and "automatic" does not.
        QVERIFY(app && app->property("current").toBool());
        QCOMPARE(app->text(), QStringLiteral("Nimbrel"));
        QVERIFY(!menu->findChild<QAction *>(QStringLiteral("automatic"))->property("current").toBool());
        QCOMPARE(menu->findChild<QAction *>(QStringLiteral("automatic"))->text(),
            QStringLiteral("This project, or the app if Google refuses"));

        // This replaces the whole handler, including the part realProject() had put in front for
        // tokens, so /token has to be answered here again.
        f->google.setHandler([](const RecordedRequest &request) {
            return request.path == "/token" ? FakeResponse::json({{"access_token", "t"}})
                                            : FakeResponse::googleError(403, QStringLiteral("Permission denied"));
        });
        // One click does two things: it stores the choice, where "automatic" is saved as no value,
        // and it looks for the resources again, which now fails. The error note then takes the
        // place of the empty one.
        menu->findChild<QAction *>(QStringLiteral("automatic"))->trigger();
        QTRY_VERIFY(model->projects()->discovering().isEmpty());
        QCOMPARE(model->projects()->workspace().projects.constFirst().readBilling, std::nullopt);
        QCOMPARE(rowsOf(sidebar, SidebarModel::ErrorNoteRow).constFirst().data().toString(),
            QStringLiteral("Google answered 403: Permission denied"));
        QVERIFY(rowsOf(sidebar, SidebarModel::EmptyNoteRow).isEmpty());
    }

    void billingNoteLastsADay_data()
    {
        // The rows sit an hour on either side of a day: 23 hours is 82,800 seconds and 25 hours is
        // 90,000, against 86,400. The exact boundary is not covered.
        QTest::addColumn<int>("hoursAgo");
        QTest::addColumn<bool>("shown");
        QTest::newRow("23 hours") << 23 << true;
        QTest::newRow("25 hours") << 25 << false;
    }

    void billingNoteLastsADay()
    {
        QFETCH(int, hoursAgo);
        QFETCH(bool, shown);
        Workspace workspace;
        ProjectEntry entry(QStringLiteral("shop-prod"), account);
        entry.billingFellBackAt = f->now.addSecs(-3600 * hoursAgo);
        workspace.projects.append(entry);
        WorkspaceStore::save(workspace, f->workspacePath());
        // start() is never called: the note comes from the time saved in the workspace, without
        // anything being asked of Google.
        auto model = f->makeModel();
        SidebarView sidebar(model.get());
        sidebar.resize(260, 600);
        sidebar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sidebar));
        const auto notes = rowsOf(sidebar, SidebarModel::BillingNoteRow);
        QCOMPARE(notes.size(), shown ? 1 : 0);
        if (shown) {
            const QPersistentModelIndex note = notes.constFirst();
            QCOMPARE(note.data().toString(), SidebarSection::billingNote);
            // Three lines at most, and the pointer over it shows the whole advice.
            auto *tree = sidebar.tree();
            QVERIFY(sidebar.delegate()->noteLines(note, tree->visualRect(note).width()).lines.size() <= 3);
            const QPoint at = tree->visualRect(note).center();
            // Sends the tooltip event directly, so the test need not move a pointer and sit out
            // the hover delay.
            QHelpEvent help(QEvent::ToolTip, at, tree->viewport()->mapToGlobal(at));
            QCoreApplication::sendEvent(tree->viewport(), &help);
            QTRY_COMPARE(QToolTip::text(), SidebarSection::billingTooltip);
            // The tooltip belongs to the application and not to this sidebar, so it is taken down
            // before the next data row runs.
            QToolTip::hideText();
        }
    }

    void cardStates()
    {
        // run.latency: Google has no series at all, then refuses.
        int round = 0;
        // The round is captured by reference, so changing the variable later changes the next
        // answer. It is declared before the model and thus outlives any request the model makes.
        auto model = realProject([&](const RecordedRequest &) {
            return round == 1 ? FakeResponse::googleError(403, QStringLiteral("Permission denied"))
                              : FakeResponse::json({});
        });
        const Resource service(ResourceKind::cloudRun, QStringLiteral("shop-prod"), QStringLiteral("checkout"));
        std::unique_ptr<PanelCard> card(shownCard(model.get(), service, "run.latency"));
        QVERIFY(card->load()->isLoading());
        // isVisibleTo() asks whether the widget would show if the card does, so the result does
        // not depend on the window having reached the screen.
        QVERIFY(card->findChild<QWidget *>(QStringLiteral("spinner"))->isVisibleTo(card.get()));
        QTRY_VERIFY(!card->load()->isLoading());
        QCOMPARE(card->load()->series().size(), 0); // latency is not zero-filled
        QVERIFY(card->findChild<QLabel *>(QStringLiteral("message"))->isVisibleTo(card.get()));
        QCOMPARE(card->findChild<QLabel *>(QStringLiteral("message"))->text(), QStringLiteral("No data in this range"));
        QVERIFY(card->findChild<QLabel *>(QStringLiteral("value"))->text().isEmpty()); // no value, same row height

        round = 1;
        model->time()->setPreset(WindowPreset::day1); // a new key: reload
        // The second load has already been counted when setPreset() returns. The isLoading() wait
        // that follows therefore cannot be satisfied by the first load having ended.
        QCOMPARE(card->load()->loadsStarted(), 2);
        QTRY_VERIFY(!card->load()->isLoading());
        QCOMPARE(card->load()->error(), QStringLiteral("Google answered 403: Permission denied"));
        QCOMPARE(card->findChild<QLabel *>(QStringLiteral("message"))->text(),
            QStringLiteral("Google answered 403: Permission denied"));
        QVERIFY(!card->chart()->isVisibleTo(card.get()));
    }

    void firstSeriesDecidesTheValue()
    {
        // The 95th percentile, the panel's first series, gets a series without points, while the
        // other one gets a single point ten minutes old with the value 95.
        auto model = realProject([&](const RecordedRequest &request) {
            if (request.queryValue("aggregation.crossSeriesReducer") == u"REDUCE_PERCENTILE_95")
                return FakeResponse::json(pointsPage({}));
            return FakeResponse::json(pointsPage({{Rfc3339::formatSeconds(f->now.addSecs(-600)), 95}}));
        });
        const Resource service(ResourceKind::cloudRun, QStringLiteral("shop-prod"), QStringLiteral("checkout"));
        std::unique_ptr<PanelCard> card(shownCard(model.get(), service, "run.latency"));
        QTRY_VERIFY(!card->load()->isLoading());
        QCOMPARE(card->load()->series().size(), 2);
        QVERIFY(card->chart()->isVisibleTo(card.get()));
        // The chart shows because one series has a point, but the headline number speaks for the
        // first series alone. With that one empty it stays blank and does not borrow the second
        // one's 95.
        QCOMPARE(card->shownValue(), std::nullopt);
    }

    void demoCardShowsTheLatestValue()
    {
        auto model = demoModel();
        QVERIFY(model);
        // Both dereferences rest on demoModel() having returned a model with its first service
        // selected and discovered.
        const auto checkout = *model->projects()->resource(*model->projects()->selection());
        std::unique_ptr<PanelCard> card(shownCard(model.get(), checkout, "run.requests"));
        QTRY_VERIFY(!card->load()->isLoading());
        QCOMPARE(card->load()->loadsStarted(), 1);
        const auto latest = card->load()->series().constFirst().latest()->value;
        QCOMPARE(card->shownValue(), latest);
        QCOMPARE(card->findChild<QLabel *>(QStringLiteral("value"))->text(), format(MetricUnit::perSecond, latest));

        // Hovering far from any point hides the value; leaving brings the latest back.
        card->chart()->setHoverDate(f->now.addDays(-3));
        // Three days back lies far outside the six hours that the chart covers by default, so no
        // point is near enough to give a value.
        QCOMPARE(card->shownValue(), std::nullopt);
        card->chart()->setHoverDate(std::nullopt);
        QCOMPARE(card->shownValue(), latest);

        // Reloading keeps the previous chart as drawn, with no spinner, and draws the new window
        // once, when its data arrives.
        const auto bucketStart
            = QDateTime::fromSecsSinceEpoch(model->time()->now().toSecsSinceEpoch() / 30 * 30, Qt::UTC);
        const TimeWindow drawn = card->chart()->window();
        // Loads are keyed by the clock in 30 second buckets, and this lands on the start of the
        // next one. With a clock at 1000 s, 1000 / 30 * 30 is 990, and adding 30 gives 1020: the
        // bucket goes from 33 to 34, so exactly one reload is due.
        model->time()->setNow(bucketStart.addSecs(30));
        QVERIFY(card->load()->isLoading());
        QVERIFY(!card->load()->series().isEmpty());
        QVERIFY(card->chart()->isVisibleTo(card.get()));
        QVERIFY(!card->findChild<QWidget *>(QStringLiteral("spinner"))->isVisibleTo(card.get()));
        QCOMPARE(card->chart()->window(), drawn);
        QTRY_VERIFY(card->load()->isSettled());
        QCOMPARE(card->chart()->window(), model->time()->window());
    }

    // Two series: each one's value beside its name, the latest or the one at the hovered instant;
    // the title row keeps its place whether or not a value is shown, and says when.
    void legendValuesAndSteadyTitleRow()
    {
        auto model = demoModel();
        QVERIFY(model);
        const auto checkout = *model->projects()->resource(*model->projects()->selection());
        std::unique_ptr<PanelCard> card(shownCard(model.get(), checkout, "run.latency"));
        QTRY_VERIFY(!card->load()->isLoading());
        QCOMPARE(card->load()->series().size(), 2);
        // These refer into the load's current list, which a reload may replace. Nothing below
        // moves the clock or the range, and hovering starts no load.
        const auto &p95 = card->load()->series()[0];
        const auto &p50 = card->load()->series()[1];
        QCOMPARE(card->chart()->legendValues(),
            (QStringList{format(MetricUnit::milliseconds, p95.latest()->value),
                format(MetricUnit::milliseconds, p50.latest()->value)}));
        const QPoint chartAt = card->chart()->mapTo(card.get(), QPoint(0, 0));
        // Title and value stand on one baseline.
        const auto baseline = [&](QLabel *label) {
            // The baseline is the top of the text inside its label plus the font's ascent. For a
            // label at the card's top, 20 high and centred, with a font 14 high and an ascent of
            // 11, the text starts at 3 and its baseline is at 14. Two fonts of different size can
            // thus share a baseline while their boxes differ.
            const QFontMetrics metrics(label->font());
            const QRect text = QStyle::alignedRect(label->layoutDirection(), label->alignment(),
                QSize(metrics.horizontalAdvance(label->text()), metrics.height()), label->contentsRect());
            return label->mapTo(card.get(), text.topLeft()).y() + metrics.ascent();
        };
        QCOMPARE(baseline(card->findChild<QLabel *>(QStringLiteral("title"))),
            baseline(card->findChild<QLabel *>(QStringLiteral("value"))));
        auto *value = card->findChild<QLabel *>(QStringLiteral("value"));
        auto *time = card->findChild<QLabel *>(QStringLiteral("time"));
        // Away from the chart, the row names the step the data is aligned to.
        const QString step = CardTexts::stepCaption(model->time()->window().alignmentSeconds());
        QCOMPARE(time->text(), step);
        QVERIFY(!time->toolTip().isEmpty());

        // Hovers exactly on a data point from the middle of the series, so the expected value is
        // known and differs in place from the latest one.
        const auto &middle = p95.points[p95.points.size() / 2];
        card->chart()->setHoverDate(middle.date);
        QCOMPARE(card->chart()->legendValues().constFirst(), format(MetricUnit::milliseconds, middle.value));
        QCOMPARE(value->text(), format(MetricUnit::milliseconds, middle.value));
        QVERIFY(!time->text().isEmpty());

        // Far from any point: the row says so, and nothing moves.
        card->chart()->setHoverDate(f->now.addDays(-3));
        QCOMPARE(value->text(), QStringLiteral("No value here"));
        QCOMPARE(card->chart()->legendValues(), (QStringList{"—", "—"}));
        // A changed label only posts its relayout. Without turning the event loop here, the
        // position would be compared before the layout had a chance to move the chart.
        QCoreApplication::processEvents();
        QCOMPARE(card->chart()->mapTo(card.get(), QPoint(0, 0)), chartAt);
        card->chart()->setHoverDate(std::nullopt);
        QCOMPARE(value->text(), format(MetricUnit::milliseconds, p95.latest()->value));
        QCOMPARE(time->text(), step);
        QCoreApplication::processEvents();
        QCOMPARE(card->chart()->mapTo(card.get(), QPoint(0, 0)), chartAt);
    }

    // A new range shows in the card's caption the moment it is chosen, while the chart keeps
    // the previous range's line until the new data arrives.
    void captionFollowsTheRangeAtOnce()
    {
        auto model = demoModel();
        QVERIFY(model);
        // Set before the card is made, so that its first load is already for 30 days and the chart
        // has that window to hold on to.
        model->time()->setPreset(WindowPreset::days30);
        std::unique_ptr<PanelCard> card(
            shownCard(model.get(), *model->projects()->resource(*model->projects()->selection()), "run.requests"));
        QTRY_VERIFY(card->load()->isSettled());
        auto *time = card->findChild<QLabel *>(QStringLiteral("time"));
        QCOMPARE(time->text(), QStringLiteral("6 h steps"));
        const TimeWindow days = model->time()->window();

        model->time()->setPreset(WindowPreset::hour1);
        QVERIFY(card->load()->isLoading());
        // The caption is read with no wait while the load still runs: it follows the model's range
        // and not the data drawn. Steps go from 6 h, 120 of them in 30 days, to 1 min, 60 of them
        // in an hour.
        QCOMPARE(time->text(), QStringLiteral("1 min steps"));
        QCOMPARE(card->chart()->window(), days);
        card->chart()->setHoverDate(days.end.addSecs(-1800));
        // The hovered time is written in the format of the newly chosen window, although the chart
        // still draws the old 30 days; formatting by the chart's window would give a different
        // text.
        QCOMPARE(time->text(),
            QLocale().toString(
                days.end.addSecs(-1800).toLocalTime(), ChartMath::xFormat(model->time()->window(), QLocale())));
        card->chart()->setHoverDate(std::nullopt);
        QTRY_VERIFY(card->load()->isSettled());
        QCOMPARE(card->chart()->window(), model->time()->window());
        QCOMPARE(time->text(), QStringLiteral("1 min steps"));
    }

    // Hovering one card shows the same instant on every card of the resource; leaving clears all.
    void sharedCrosshair()
    {
        auto model = demoModel();
        QVERIFY(model);
        ResourceView view(model.get(), *model->projects()->resource(*model->projects()->selection()));
        view.resize(1000, 900);
        view.show();
        QVERIFY(view.cards().size() >= 2);
        auto *first = view.cards()[0]->chart();
        auto *second = view.cards()[1]->chart();
        const auto at = f->now.addSecs(-3600);
        first->setHoverDate(at);
        for (const auto *card : view.cards())
            QCOMPARE(card->chart()->hoverDate(), at);
        // Cleared through another card than the one that was hovered, which shows that the instant
        // is shared by all cards and not owned by the one that set it.
        second->setHoverDate(std::nullopt);
        for (const auto *card : view.cards())
            QCOMPARE(card->chart()->hoverDate(), std::nullopt);
    }

    // Only cards in view follow the clock: scrolled out of view or with the view hidden
    // (minimised), a tick loads nothing; coming back brings them up to date at once.
    void onlyCardsInViewFollowTheClock()
    {
        auto model = demoModel();
        QVERIFY(model);
        ResourceView view(model.get(), *model->projects()->resource(*model->projects()->selection()));
        view.resize(1000, 400); // the first row of cards only
        view.show();
        QTRY_VERIFY(view.cards().constFirst()->load()->isSettled());
        const auto *first = view.cards().constFirst()->load();
        const auto *last = view.cards().constLast()->load();
        QVERIFY(first->isActive());
        QVERIFY(!last->isActive());
        QCOMPARE(last->loadsStarted(), 0);

        view.hide();
        QVERIFY(!first->isActive());
        const int loads = first->loadsStarted();
        // Sixty seconds is two 30 second buckets, so the load's key is bound to change, and the
        // count staying the same below can only mean that a hidden card ignores the tick.
        f->now = f->now.addSecs(60);
        model->tick();
        QCOMPARE(first->loadsStarted(), loads);
        view.show();
        // Coming back makes one load for the time missed, not one for each bucket that passed.
        QTRY_COMPARE(first->loadsStarted(), loads + 1);
        // The key's parts are separated by "|", and section() counts from 0, so this is the fourth
        // part, the clock's bucket. It has to match the present time and not the moment at which
        // the view was hidden.
        QCOMPARE(first->key().section(u'|', 3, 3), QString::number(f->now.toSecsSinceEpoch() / 30));

        view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
        QTRY_VERIFY(last->isActive());
        QVERIFY(!first->isActive());
        // The last card loads for the first time on scrolling into view, and the first card, now
        // out of view, stops following the clock.
        QCOMPARE(last->loadsStarted(), 1);
    }

    // "Show query" lists what was asked and got: the filter, the aligner, the alignment period
    // and the pages of a paged answer.
    void queryWindowListsAlignmentAndPages()
    {
        auto model = realProject([&](const RecordedRequest &request) {
            QJsonObject page = pointsPage({{Rfc3339::formatSeconds(f->now.addSecs(-600)), 7}});
            // Only the request without a page token gets a link to a further page. The second
            // answer has none, so paging ends after two pages, with one point from each: hence
            // "Pages fetched: 2" and "Points received: 2" below.
            if (request.queryValue("pageToken").isNull())
                page.insert("nextPageToken", "second");
            return FakeResponse::json(page);
        });
        model->time()->setPreset(WindowPreset::hour1);
        const Resource service(ResourceKind::cloudRun, QStringLiteral("shop-prod"), QStringLiteral("checkout"));
        std::unique_ptr<PanelCard> card(shownCard(model.get(), service, "run.requests"));
        QTRY_VERIFY(card->load()->isSettled());
        QCOMPARE(card->load()->error(), std::nullopt);
        const QString text = QueryWindow::describe(*card->load());
        QVERIFY2(text.contains(u"Alignment period: 60s (1 min)"), qPrintable(text));
        QVERIFY2(text.contains(u"Pages fetched: 2"), qPrintable(text));
        QVERIFY2(text.contains(u"Aligner: ALIGN_RATE"), qPrintable(text));
        QVERIFY2(text.contains(u"Filter: metric.type = \"run.googleapis.com/request_count\""), qPrintable(text));
        // ISODate writes whole seconds, so the fraction the fixture's clock may carry does not
        // matter to the comparison.
        QVERIFY2(text.contains(u"Window (UTC): " + f->now.addSecs(-3600).toString(Qt::ISODate)), qPrintable(text));
        QVERIFY2(text.contains(u"Points received: 2 in"), qPrintable(text));

        // The demo says it generates its data.
        auto demo = demoModel();
        QVERIFY(demo);
        std::unique_ptr<PanelCard> demoCard(
            shownCard(demo.get(), *demo->projects()->resource(*demo->projects()->selection()), "run.requests"));
        QTRY_VERIFY(demoCard->load()->isSettled());
        QVERIFY(QueryWindow::describe(*demoCard->load()).contains(u"Generator: demo data"));
    }

    // The filter keeps the resources whose name or detail contains the text, and their groups;
    // Escape gives the whole list back as it was.
    void filterNarrowsTheSidebar()
    {
        auto model = demoModel();
        QVERIFY(model);
        SidebarView sidebar(model.get());
        sidebar.resize(260, 600);
        sidebar.show();
        auto *tree = sidebar.tree();
        const auto shown = [&](SidebarModel::RowKind kind) {
            QStringList names;
            for (const auto &row : rowsOf(sidebar, kind))
                names.append(row.data().toString());
            return names;
        };
        // Counted before anything is typed, to check later that clearing the filter brings back as
        // many rows.
        const auto allResources = shown(SidebarModel::ResourceRow).size();
        QTest::keyClicks(sidebar.filterField(), QStringLiteral("SHOP"));
        // The text was typed in capitals and the names are in lower case, so case does not matter.
        // The project's own id contains "shop" as well, yet only three resources stay, so the id
        // is not searched.
        QCOMPARE(shown(SidebarModel::ResourceRow), (QStringList{"shop-lb", "shop-product-images", "shop-backups"}));
        QCOMPARE(shown(SidebarModel::GroupRow), (QStringList{"Load balancers", "Buckets"}));
        // Matches must be visible without a click, so the remaining groups are open while
        // filtering, although neither of them holds the selection.
        for (const auto &group : rowsOf(sidebar, SidebarModel::GroupRow))
            QVERIFY(tree->isExpanded(group));
        // A database's engine is its detail.
        sidebar.filterField()->clear();
        QTest::keyClicks(sidebar.filterField(), QStringLiteral("mysql"));
        QCOMPARE(shown(SidebarModel::ResourceRow), QStringList{"inventory-db"});
        // Return opens the first match.
        QTest::keyClick(sidebar.filterField(), Qt::Key_Return);
        QCOMPARE(model->projects()->selection(), QStringLiteral("demo-shop-prod/cloudSQL/inventory-db"));
        // Escape clears the filter: everything is back, groups as the user left them.
        QTest::keyClick(sidebar.filterField(), Qt::Key_Escape);
        QVERIFY(sidebar.filterField()->text().isEmpty());
        QCOMPARE(shown(SidebarModel::ResourceRow).size(), allResources);
        QCOMPARE(shown(SidebarModel::GroupRow).size(), 6);
        // A section rebuilt while filtering is filtered too.
        QTest::keyClicks(sidebar.filterField(), QStringLiteral("resizer"));
        // Rediscovers with the filter text still in the field: the new rows must pass through the
        // filter and not appear unfiltered.
        model->projects()->rediscover(DemoSource::projectID);
        QTRY_VERIFY(model->projects()->discovering().isEmpty());
        QCOMPARE(shown(SidebarModel::ResourceRow), QStringList{"image-resizer"});
    }

    // The locale and zone chosen for the window reach every time it shows: the axes and the zone
    // they name, the hovered time and what a screen reader hears, the range button, the cards of
    // a resource selected later and a window opened from it.
    void timeDisplayReachesEveryTime()
    {
        auto model = demoModel();
        QVERIFY(model);
        MainWindow window(model.get());
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        window.resize(1280, 820);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.setTimeDisplay({QLocale(QLocale::English, QLocale::UnitedKingdom), ZoneChoice::utc});
        model->time()->setPreset(WindowPreset::hours6);
        auto *card = window.content()->resourceView()->cards().constFirst();
        QTRY_VERIFY(card->load()->isSettled());
        auto *chart = card->chart();
        QCOMPARE(chart->zoneCaption().text, QStringLiteral("UTC"));
        const auto labels = chart->timeLabels();
        QVERIFY(labels.size() >= 4);
        // With six hours on the axis the labels fall on full hours, and each text is the UTC hour
        // and minute of its own instant whatever zone the machine is in.
        for (const auto &label : labels) {
            QCOMPARE(label.instant.toUTC().time().minute(), 0);
            QCOMPARE(label.text, label.instant.toUTC().toString(QStringLiteral("HH:mm")));
        }
        const QDateTime hover = model->time()->window().end.addSecs(-3600);
        chart->setHoverDate(hover);
        QCOMPARE(card->findChild<QLabel *>(QStringLiteral("time"))->text(), hover.toUTC().toString(u"HH:mm"));
        QVERIFY2(card->presentation().readout.startsWith(hover.toUTC().toString(u"dd/MM/yyyy HH:mm") + u" UTC: "),
            qPrintable(card->presentation().readout));
        chart->setHoverDate(std::nullopt);

        model->time()->setRange(TimeWindow{hover.addSecs(-1800), hover});
        QVERIFY(window.findChild<QToolButton *>(QStringLiteral("timeControl"))->text().endsWith(u" UTC"));

        // This resource's cards are built after the display was set, so they must be given it on
        // creation; a change signal alone would not reach them.
        model->projects()->setSelection(QStringLiteral("demo-shop-prod/cloudSQL/orders-db"));
        QTRY_COMPARE(window.content()->resourceView()->resource().name, QStringLiteral("orders-db"));
        for (auto *later : window.content()->resourceView()->cards())
            QCOMPARE(later->chart()->timeDisplay().zoneChoice, ZoneChoice::utc);

        // The first entry of the first menu opens another window on the same model. No pointer
        // comes back, so the new window is looked for among the top level widgets, leaving out the
        // one made here.
        window.findChild<QMenuBar *>()->actions().constFirst()->menu()->actions().constFirst()->trigger();
        MainWindow *opened = nullptr;
        for (auto *top : QApplication::topLevelWidgets()) {
            if (auto *other = qobject_cast<MainWindow *>(top); other && other != &window)
                opened = other;
        }
        QVERIFY(opened);
        QCOMPARE(opened->timeDisplay().zoneChoice, ZoneChoice::utc);
        // The opened window uses the model owned by this function, so it is deleted here, before
        // the model goes out of scope.
        delete opened;
    }

    // Dragging across a chart zooms every card into that range; Escape goes back to the preset.
    void dragZoomsAndEscapeGoesBack()
    {
        auto model = demoModel();
        QVERIFY(model);
        MainWindow window(model.get());
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *view = window.content()->resourceView();
        QVERIFY(view);
        QTRY_VERIFY(view->cards().constFirst()->load()->isSettled());
        auto *chart = view->cards().constFirst()->chart();
        const QRectF plot = chart->plotArea();
        // The drag runs from the middle of the plot to three quarters of its width. For a plot
        // starting at 40 and 400 wide, that is from x 240 to x 340.
        const QPoint from(int(plot.left() + plot.width() * 0.5), int(plot.center().y()));
        const QPoint to(int(plot.left() + plot.width() * 0.75), int(plot.center().y()));
        QTest::mousePress(chart, Qt::LeftButton, {}, from);
        QTest::mouseMove(chart, to);
        QTest::mouseRelease(chart, Qt::LeftButton, {}, to);
        QVERIFY(model->time()->range());
        // dateAt() reads positions against the window the chart still draws. That works only
        // because no event has been processed since the release; once the new data arrives, the
        // same x means another time.
        QCOMPARE(model->time()->range()->start, chart->dateAt(from.x()));
        QCOMPARE(model->time()->range()->end, chart->dateAt(to.x()));
        for (auto *card : view->cards()) {
            // Cards out of view load nothing, so waiting for them to settle would only time out.
            if (!card->load()->isActive())
                continue;
            QTRY_VERIFY(card->load()->isSettled());
            QCOMPARE(card->load()->lastFetch()->window, *model->time()->range());
        }
        auto *control = window.findChild<QToolButton *>(QStringLiteral("timeControl"));
        QCOMPARE(control->text(), TimeControl::rangeTitle(*model->time()->range()));
        QVERIFY(window.findChild<QToolButton *>(QStringLiteral("leaveRangeButton"))->isVisible());

        QTest::keyClick(&window, Qt::Key_Escape);
        QCOMPARE(model->time()->range(), std::nullopt);
        QCOMPARE(control->text(), title(model->time()->preset()));
        QVERIFY(!window.findChild<QAction *>(QStringLiteral("leaveRange"))->isEnabled());
    }

    // The card's menu: its data to the clipboard as drawn (with the compared past), and the
    // console only for a real project, opened through the model.
    void cardMenuActions()
    {
        auto model = demoModel();
        QVERIFY(model);
        // Chosen before the card exists, so its one load already includes the day before, and two
        // series are drawn: the present one and the compared one.
        model->time()->setComparison(Comparison::dayBefore);
        std::unique_ptr<PanelCard> card(
            shownCard(model.get(), *model->projects()->resource(*model->projects()->selection()), "run.requests"));
        QTRY_VERIFY(card->load()->isSettled());
        QCOMPARE(card->drawnSeries().size(), 2);
        std::unique_ptr<QMenu> menu(CardMenu::make(card.get(), card->load(), model.get(), nullptr));
        QVERIFY(!menu->findChild<QAction *>(QStringLiteral("openConsole")));
        menu->findChild<QAction *>(QStringLiteral("copyData"))->trigger();
        const QString copied = QGuiApplication::clipboard()->text();
        QCOMPARE(copied, SeriesExport::csv(card->drawnSeries(), MetricUnit::perSecond));
        // The line above compares with the same export function the app uses, so this one pins
        // down the actual header: UTC times, a unit for each column, and a line ending of CR LF.
        QVERIFY(copied.startsWith(u"time (UTC),Requests (per second),Requests · a day ago (per second)\r\n"));

        auto real = realProject([](const RecordedRequest &) { return FakeResponse::json({}); });
        const Resource bucket(ResourceKind::bucket, QStringLiteral("shop-prod"), QStringLiteral("images"));
        std::unique_ptr<PanelCard> realCard(shownCard(real.get(), bucket, "gcs.requests"));
        std::unique_ptr<QMenu> realMenu(CardMenu::make(realCard.get(), realCard->load(), real.get(), nullptr));
        // The card's load has begun, but the event loop has not turned since, so there is still
        // nothing to copy.
        QVERIFY(!realMenu->findChild<QAction *>(QStringLiteral("copyData"))->isEnabled()); // nothing yet
        realMenu->findChild<QAction *>(QStringLiteral("openConsole"))->trigger();
        // The request to open a page goes through the model and ends up in the fixture's list, so
        // no browser is involved and the address can be compared.
        QTRY_COMPARE(f->openedURLs.size(), 1);
        QCOMPARE(f->openedURLs.constFirst(), consoleURL(bucket));
    }

    void rangeTitles()
    {
        // Takes a local clock time and hands it on as UTC, so the expected texts hold in whatever
        // zone the machine runs.
        const auto local = [](int day, int hour, int minute) {
            return QDateTime(QDate(2026, 12, day), QTime(hour, minute)).toUTC();
        };
        // The locale's clock (never a 24-hour range over a 12-hour axis), in the zone, named.
        const TimeDisplay us{QLocale(QLocale::English, QLocale::UnitedStates)};
        // Both ends fall on one day, so the date stands once. The zone's name is asked for at the
        // end of the range, since it can change with daylight saving.
        QCOMPARE(TimeControl::rangeTitle({local(17, 14, 5), local(17, 14, 20)}, us),
            QStringLiteral("Dec 17, 2:05 PM – 2:20 PM ")
                + TimeTexts::zoneName(QTimeZone::systemTimeZone(), local(17, 14, 20)));
        // Here the range crosses midnight, so both ends carry a date; one comma follows each,
        // which makes two.
        QVERIFY(TimeControl::rangeTitle({local(16, 23, 5), local(17, 1, 20)}).count(u',') == 2);
        const TimeDisplay britainInUTC{QLocale(QLocale::English, QLocale::UnitedKingdom), ZoneChoice::utc};
        const QDateTime from(QDate(2026, 12, 17), QTime(14, 5), Qt::UTC);
        // 900 seconds is 15 minutes, from 14:05 to 14:20. The times are made in UTC and shown in
        // UTC, so this text is the same on every machine.
        QCOMPARE(TimeControl::rangeTitle({from, from.addSecs(900)}, britainInUTC),
            QStringLiteral("17 Dec, 14:05 – 14:20 UTC"));
    }

    void bucketSizeExplainsMissingData()
    {
        // The empty answer is the same as in cardStates(), where the latency panel says only that
        // the range has no data. The size panel replaces that with its own explanation, so the
        // message depends on the panel.
        auto model = realProject([](const RecordedRequest &) { return FakeResponse::json({}); });
        const Resource bucket(ResourceKind::bucket, QStringLiteral("shop-prod"), QStringLiteral("images"));
        std::unique_ptr<PanelCard> card(shownCard(model.get(), bucket, "gcs.size"));
        QTRY_VERIFY(!card->load()->isLoading());
        QCOMPARE(card->findChild<QLabel *>(QStringLiteral("message"))->text(),
            QStringLiteral("Google measures bucket size once a day, so a new bucket shows here within a day."));
    }
};

// Provides main(), with a QApplication because widgets are linked in. The moc file is included
// after it since a class with Q_OBJECT declared in a .cpp has no header through which its
// generated code could be built.
QTEST_MAIN(TestViews)
#include "tst_views.moc"
