// Getting around: the sidebar's rows for every page (the alerts, the overviews, a project's service
// health, a resource), what the detail pane shows for each, how it makes the pages, the window's
// title, and how the rows draw their marks and the keyboard focus in light and dark.
#include "DrawnRow.h"
#include "LookAt.h"
#include "MainWindow.h"
#include "ModelFixture.h"
#include "alerts/AlertsModel.h"
#include "health/ServiceHealthModel.h"
#include "sidebar/SidebarFilter.h"
#include "sidebar/SidebarModel.h"
#include "state/OnCallModels.h"
#include "views/sidebar/SidebarDelegate.h"
#include "views/sidebar/SidebarView.h"
#include "views/style/Palettes.h"
#include "views/style/Theme.h"
#include "views/window/ContentView.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QTreeView>
#include <QVBoxLayout>

using namespace nbr;
using namespace nbr::test;

Q_DECLARE_METATYPE(nbr::ContentView::Detail)

namespace {
// The demo project (spelled out: a copy of the library's constant could be made before it is).
const QString demo = QStringLiteral("demo-shop-prod");

// A page that remembers what it was made with and told.
class RecordingPage : public DetailPage
{
public:
    RecordingPage(const PageContext &context, QWidget *parent)
        : DetailPage(parent)
        , destination(context.destination)
        , display(context.display)
    {
        setObjectName(QStringLiteral("recordingPage"));
    }
    void setTimeDisplay(const TimeDisplay &shown) override
    {
        display = shown;
        ++displaysTold;
    }

    Destination destination;
    TimeDisplay display;
    int displaysTold = 0;
};

// Every page made by one maker, which counts what it made.
struct Makers {
    int made = 0;
    DetailPages pages()
    {
        const auto make = [this](const PageContext &context, QWidget *parent) -> DetailPage * {
            ++made;
            return new RecordingPage(context, parent);
        };
        return {make, make, make};
    }
};

// A content view in a window of its own, so the view titles it.
struct Shown {
    QWidget window;
    ContentView *content;
    Shown(AppModel *model, DetailPages pages)
        : content(new ContentView(model, std::move(pages), &window))
    {
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(content);
        window.resize(1100, 700);
    }
    QWidget *current() const { return content->findChild<QStackedWidget *>(QStringLiteral("detail"))->currentWidget(); }
};

QModelIndex shownRow(const SidebarView &sidebar, const QModelIndex &row)
{
    return sidebar.shownRows()->mapFromSource(row);
}

// How many pixels inside an area are near a colour.
int pixelsLike(const QImage &image, const QRect &area, const QColor &color)
{
    int count = 0;
    for (int y = std::max(0, area.top()); y <= std::min(image.height() - 1, area.bottom()); ++y)
        for (int x = std::max(0, area.left()); x <= std::min(image.width() - 1, area.right()); ++x) {
            const QColor pixel(image.pixel(x, y));
            if (std::abs(pixel.red() - color.red()) + std::abs(pixel.green() - color.green())
                    + std::abs(pixel.blue() - color.blue())
                < 40)
                ++count;
        }
    return count;
}
} // namespace

class TestNavigation : public QObject
{
    Q_OBJECT

    std::unique_ptr<ModelFixture> f;

    // The demo project discovered, and its alerts and service health read once.
    std::unique_ptr<AppModel> demoModel(bool onCall = true)
    {
        auto model = f->makeModel();
        model->projects()->addDemoProject();
        if (onCall)
            model->onCall()->start();
        const bool ready = QTest::qWaitFor(
            [&] {
                return model->projects()->discovering().isEmpty()
                    && (!onCall
                        || (model->onCall()->alerts()->hasRead(demo) && model->onCall()->health()->isSettled(demo)));
            },
            10000);
        if (!ready)
            model.reset();
        return model;
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<ModelFixture>();
        f->now = QDateTime::currentDateTimeUtc();
    }
    void cleanup()
    {
        f.reset();
        QApplication::setPalette(Palettes::light());
    }

    // Each selection text shows its page, titled after it; what names nothing shows "Not found"
    // and leaves the window titled after the app alone.
    void everySelectionShowsItsPage_data()
    {
        QTest::addColumn<QString>("selection");
        QTest::addColumn<ContentView::Detail>("detail");
        QTest::addColumn<QString>("shown"); // the detail pane's current widget
        QTest::addColumn<QString>("title");
        using Detail = ContentView::Detail;
        QTest::newRow("alerts") << "@alerts" << Detail::alerts << "recordingPage"
                                << "Alerts — Nimbrel";
        QTest::newRow("all projects") << "@all" << Detail::allProjects << "recordingPage"
                                      << "All projects — Nimbrel";
        QTest::newRow("a project") << demo << Detail::overview << "recordingPage"
                                   << "demo-shop-prod — Nimbrel";
        QTest::newRow("its health") << demo + "/health" << Detail::health << "recordingPage"
                                    << "Service health — demo-shop-prod — Nimbrel";
        QTest::newRow("a resource") << demo + "/cloudSQL/orders-db" << Detail::resource << ""
                                    << "orders-db — demo-shop-prod — Nimbrel";
        QTest::newRow("a resource not found") << demo + "/cloudRun/gone" << Detail::notFound << "notFound"
                                              << "Nimbrel";
        QTest::newRow("a project not added") << "shop-prod" << Detail::notFound << "projectNotFound"
                                             << "Nimbrel";
        QTest::newRow("health of a project not added") << "shop-prod/health" << Detail::notFound << "projectNotFound"
                                                       << "Nimbrel";
        QTest::newRow("no page") << "@nothing" << Detail::notFound << "notFound"
                                 << "Nimbrel";
    }

    void everySelectionShowsItsPage()
    {
        QFETCH(QString, selection);
        QFETCH(ContentView::Detail, detail);
        QFETCH(QString, shown);
        QFETCH(QString, title);
        auto model = demoModel(false);
        QVERIFY(model);
        Makers makers;
        Shown view(model.get(), makers.pages());
        model->projects()->setSelection(selection);
        QCOMPARE(view.content->detail(), detail);
        QCOMPARE(view.window.windowTitle(), title);
        if (detail == ContentView::Detail::resource) {
            QCOMPARE(view.current(), view.content->resourceView());
            QCOMPARE(view.content->resourceView()->resource().id(), selection);
        } else {
            QCOMPARE(view.current()->objectName(), shown);
        }
        const bool page = shown == u"recordingPage";
        QCOMPARE(makers.made, page ? 1 : 0);
        QCOMPARE(view.content->page() != nullptr, page);
        if (page) {
            QCOMPARE(std::optional(static_cast<RecordingPage *>(view.content->page())->destination),
                Destination::parse(selection));
            QCOMPARE(view.content->resourceView(), nullptr);
        }
    }

    // A page belongs to its destination: it stays while the same one is shown (discovery
    // arriving, the clock), another destination makes a new one and the old one goes; it hears
    // of a new time display, and the window is told of each new page.
    void aPageBelongsToItsDestination()
    {
        auto model = demoModel(false);
        QVERIFY(model);
        Makers makers;
        Shown view(model.get(), makers.pages());
        QSignalSpy shown(view.content, &ContentView::pageShown);
        TimeDisplay display;
        display.zoneChoice = ZoneChoice::utc;
        model->projects()->setSelection(demo);
        QPointer<DetailPage> overview = view.content->page();
        QVERIFY(overview);
        QCOMPARE(shown.size(), 1);
        view.content->setTimeDisplay(display);
        QCOMPARE(static_cast<RecordingPage *>(overview.data())->displaysTold, 1);
        QCOMPARE(static_cast<RecordingPage *>(overview.data())->display.zoneChoice, ZoneChoice::utc);

        model->projects()->rediscover(demo);
        QTRY_VERIFY(model->projects()->discovering().isEmpty());
        model->time()->setNow(model->time()->now().addSecs(30));
        QCOMPARE(view.content->page(), overview.data());
        QCOMPARE(makers.made, 1);

        // Another project's page, then the overview of every project: new pages each time, made
        // with the display the window has now.
        model->projects()->setSelection(demo + QStringLiteral("/health"));
        QVERIFY(view.content->page() != overview);
        QVERIFY(overview->isHidden()); // on its way out: hidden at once, deleted soon
        QTRY_VERIFY(!overview);
        QCOMPARE(static_cast<RecordingPage *>(view.content->page())->display.zoneChoice, ZoneChoice::utc);
        model->projects()->setSelection(Destination::allProjectsText);
        QCOMPARE(makers.made, 3);
        QCOMPARE(shown.size(), 3);

        // A resource's charts take the place of the page.
        QPointer<DetailPage> all = view.content->page();
        model->projects()->setSelection(demo + QStringLiteral("/cloudRun/checkout-api"));
        QCOMPARE(view.content->page(), nullptr);
        QTRY_VERIFY(!all);
        QVERIFY(view.content->resourceView());
        // Removing the project whose page shows leaves nothing selected.
        model->projects()->setSelection(demo);
        model->projects()->removeProject(demo);
        QCOMPARE(view.content->detail(), ContentView::Detail::welcome);
        QCOMPARE(view.content->page(), nullptr);
        QCOMPARE(view.window.windowTitle(), QStringLiteral("Nimbrel"));
    }

    // A page not made yet says so in the pane, under the page's own name.
    void pagesNotMadeSaySo_data()
    {
        QTest::addColumn<QString>("selection");
        QTest::addColumn<QString>("heading");
        QTest::newRow("alerts") << "@alerts"
                                << "Alerts";
        QTest::newRow("all projects") << "@all"
                                      << "All projects";
        QTest::newRow("a project") << demo << demo;
        QTest::newRow("its health") << demo + "/health"
                                    << "Service health — demo-shop-prod";
    }

    void pagesNotMadeSaySo()
    {
        QFETCH(QString, selection);
        QFETCH(QString, heading);
        auto model = demoModel(false);
        QVERIFY(model);
        Shown view(model.get(), DetailPages{});
        model->projects()->setSelection(selection);
        QCOMPARE(view.current()->objectName(), QStringLiteral("pageUnavailable"));
        QCOMPARE(view.current()->findChild<QLabel *>(QStringLiteral("title"))->text(), heading);
        QCOMPARE(view.content->page(), nullptr);
        QCOMPARE(view.window.windowTitle(), heading + QStringLiteral(" — Nimbrel"));
    }

    // Each kind of row, clicked, selects its page: the detail pane and the title follow, and the
    // row stays highlighted.
    void rowsSelectTheirPage_data()
    {
        QTest::addColumn<QString>("row"); // the row's key
        QTest::addColumn<ContentView::Detail>("detail");
        QTest::addColumn<QString>("title");
        using Detail = ContentView::Detail;
        QTest::newRow("alerts") << "@alerts" << Detail::alerts << "Alerts — Nimbrel";
        QTest::newRow("all projects") << "@all" << Detail::allProjects << "All projects — Nimbrel";
        QTest::newRow("project header") << demo << Detail::overview << "demo-shop-prod — Nimbrel";
        QTest::newRow("service health") << demo + "/health" << Detail::health
                                        << "Service health — demo-shop-prod — Nimbrel";
        QTest::newRow("resource") << demo + "/cloudRun/web-frontend" << Detail::resource
                                  << "web-frontend — demo-shop-prod — Nimbrel";
    }

    void rowsSelectTheirPage()
    {
        QFETCH(QString, row);
        QFETCH(ContentView::Detail, detail);
        QFETCH(QString, title);
        auto model = demoModel();
        QVERIFY(model);
        Makers makers;
        Shown view(model.get(), makers.pages());
        view.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view.window));
        auto *sidebar = view.content->sidebar();
        auto *rows = sidebar->rows();
        const auto parsed = Destination::parse(row);
        QVERIFY(parsed);
        QModelIndex target;
        switch (parsed->kind()) {
        case Destination::Kind::alerts:
            target = rows->indexOfEntry(SidebarModel::AlertsRow);
            break;
        case Destination::Kind::allProjects:
            target = rows->indexOfEntry(SidebarModel::AllProjectsRow);
            break;
        case Destination::Kind::project:
            target = rows->indexOfProject(parsed->project());
            break;
        case Destination::Kind::health:
            target = rows->indexOfHealth(parsed->project());
            break;
        case Destination::Kind::resource:
            target = rows->indexOfResource(row);
            sidebar->tree()->expand(shownRow(*sidebar, target.parent()));
            break;
        }
        const auto shown = shownRow(*sidebar, target);
        QVERIFY(shown.isValid());
        sidebar->tree()->scrollTo(shown);
        QTest::mouseClick(sidebar->tree()->viewport(), Qt::LeftButton, {}, sidebar->tree()->visualRect(shown).center());
        QCOMPARE(model->projects()->selection(), row);
        QCOMPARE(view.content->detail(), detail);
        QCOMPARE(view.window.windowTitle(), title);
        QCOMPARE(sidebar->tree()->selectionModel()->selectedRows(), QModelIndexList{shown});
    }

    // The marks and the focus are drawn, in light and dark: the alerts' count in a red badge, an
    // open alert as a red disc on its project and resource, a budget burning fast (or a failing
    // check) as an orange triangle on the project; the focused row has a ring, on the highlight
    // too. The marks are also said in words (the model's accessible texts).
    void marksAndFocusAreDrawn_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    void marksAndFocusAreDrawn()
    {
        QFETCH(bool, dark);
        QApplication::setPalette(dark ? Palettes::dark() : Palettes::light());
        auto model = demoModel();
        QVERIFY(model);
        MainWindow window(model.get());
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        window.resize(1280, 820);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *sidebar = window.content()->sidebar();
        auto *rows = sidebar->rows();
        const auto red = Theme::destructive();
        const auto orange = Theme::systemOrange();

        const auto alerts = shownRow(*sidebar, rows->indexOfEntry(SidebarModel::AlertsRow));
        QCOMPARE(alerts.data(SidebarModel::CountRole).toInt(), 1);
        const auto alertsLayout = sidebar->delegate()->rowLayout(drawnRow(*sidebar, alerts).rect(), alerts);
        QVERIFY(!alertsLayout.count.isEmpty());
        QVERIFY(pixelsLike(drawnRow(*sidebar, alerts), alertsLayout.count, red) > 10);

        const auto header = shownRow(*sidebar, rows->indexOfProject(demo));
        const QImage headerImage = drawnRow(*sidebar, header);
        const auto parts = sidebar->delegate()->headerLayout(headerImage.rect(), header);
        QVERIFY(!parts.alertMark.isEmpty() && !parts.healthMark.isEmpty());
        QVERIFY(!parts.alertMark.intersects(parts.name) && !parts.healthMark.intersects(parts.alertMark));
        QVERIFY(pixelsLike(headerImage, parts.alertMark, red) > 10);
        QVERIFY(pixelsLike(headerImage, parts.healthMark, orange) > 10);
        // Not colour alone: each mark has its "!" in another colour inside.
        QVERIFY(pixelsLike(headerImage, parts.alertMark, Qt::white) > 0);
        QVERIFY(pixelsLike(headerImage, parts.healthMark, Qt::black) > 0);

        const auto checkout
            = shownRow(*sidebar, rows->indexOfResource(demo + QStringLiteral("/cloudRun/checkout-api")));
        const auto frontend
            = shownRow(*sidebar, rows->indexOfResource(demo + QStringLiteral("/cloudRun/web-frontend")));
        const QImage checkoutImage = drawnRow(*sidebar, checkout);
        const auto marked = sidebar->delegate()->rowLayout(checkoutImage.rect(), checkout);
        QVERIFY(!marked.alertMark.isEmpty());
        QVERIFY(pixelsLike(checkoutImage, marked.alertMark, red) > 10);
        QVERIFY(sidebar->delegate()->rowLayout(checkoutImage.rect(), frontend).alertMark.isEmpty());
        QCOMPARE(pixelsLike(drawnRow(*sidebar, frontend), drawnRow(*sidebar, frontend).rect(), red), 0);

        // The health row, with its icon.
        const auto health = shownRow(*sidebar, rows->indexOfHealth(demo));
        QVERIFY(health.isValid());
        QCOMPARE(health.row(), sidebar->shownRows()->rowCount(header) - 1);
        const QImage healthImage = drawnRow(*sidebar, health);
        const auto healthLayout = sidebar->delegate()->rowLayout(healthImage.rect(), health);
        QVERIFY(pixelsLike(healthImage, healthLayout.icon, Theme::systemBlue()) > 5);

        // The focus ring: on a plain row in the highlight colour, on a selected one in the
        // highlighted text's; nothing of it without the focus.
        const auto palette = sidebar->tree()->palette();
        // Along the top, clear of the icons at the start and the marks at the end.
        const QRect edge(40, 1, 150, 1);
        for (const auto &row : {alerts, header, frontend, health}) {
            const QImage plain = drawnRow(*sidebar, row);
            const QImage focused = drawnRow(*sidebar, row, QStyle::State_HasFocus);
            QCOMPARE(pixelsLike(plain, edge, palette.color(QPalette::Highlight)), 0);
            QVERIFY(pixelsLike(focused, edge, palette.color(QPalette::Highlight)) > 100);
            const QImage selected
                = drawnRow(*sidebar, row, QStyle::State_HasFocus | QStyle::State_Selected | QStyle::State_Enabled);
            QVERIFY(pixelsLike(selected, edge, palette.color(QPalette::HighlightedText)) > 100);
        }

        // What a person sees: the marks and the focus on the demo's service health.
        sidebar->tree()->expand(checkout.parent());
        model->projects()->setSelection(demo + QStringLiteral("/health"));
        sidebar->tree()->setFocus();
        sidebar->tree()->setCurrentIndex(health);
        QApplication::processEvents();
        lookAt(&window, dark ? QStringLiteral("navigation-dark") : QStringLiteral("navigation-light"));
    }
};

QTEST_MAIN(TestNavigation)
#include "tst_navigation.moc"
