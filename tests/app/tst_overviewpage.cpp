// The overview page as a user meets it: rows that fill in as kinds answer, sorting by a column's
// title, the sidebar's filter text, a row that opens its resource, marks that say in words and
// shapes why a row is unusual, the lines over the window, a threshold the user sets, scrolling
// and selection that survive the slide, and rows a screen reader can name.
#include "LookAt.h"
#include "ModelFixture.h"
#include "net/Rfc3339.h"
#include "overview/Headline.h"
#include "overview/KindQuery.h"
#include "overview/OverviewFilter.h"
#include "overview/OverviewHealthTable.h"
#include "overview/OverviewModel.h"
#include "overview/OverviewTable.h"
#include "overview/OverviewTexts.h"
#include "sources/DemoSource.h"
#include "state/OnCallModels.h"
#include "values/Error.h"
#include "views/overview/OverviewDelegate.h"
#include "views/overview/OverviewHealthDelegate.h"
#include "views/overview/OverviewHealthLines.h"
#include "views/overview/OverviewPage.h"
#include "views/overview/Sparkline.h"
#include "views/style/Palettes.h"
#include "views/style/Theme.h"

#include <QAccessible>
#include <QComboBox>
#include <QCoroTimer>
#include <QHeaderView>
#include <QJsonArray>
#include <QLabel>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableView>
#include <QTest>

using namespace nbr;
using namespace nbr::test;

namespace {

// Today's level and the day before's of a resource's first headline; its other headlines stay
// at zero. No level: the answer leaves the resource out.
struct Level {
    double today = 0;
    double dayBefore = 0;
};

// Discovers fixed resources and answers each kind's grouped list from the levels: a line that
// climbs a tenth over the window, ending at the level, newest point first as Google sends them.
// A kind set to fail is refused as Google would refuse it.
class ScriptedSource : public MetricsSource
{
public:
    ScriptedSource(QDateTime now, QList<Resource> resources)
        : m_now(std::move(now))
        , m_resources(std::move(resources))
    {
    }

    QCoro::Task<QList<Resource>> discover(QString project, CancelToken) override
    {
        QList<Resource> found;
        for (const auto &resource : std::as_const(m_resources)) {
            if (resource.project == project)
                found.append(resource);
        }
        co_return found;
    }
    QCoro::Task<QList<Series>> fetch(
        PanelTemplate, Resource, TimeWindow, CancelToken, std::shared_ptr<FetchNotes>) override
    {
        co_return {};
    }
    QCoro::Task<QList<QJsonObject>> list(QString project, ListRequest request, CancelToken) override
    {
        ++lists;
        // An answer comes later, as one from the network does.
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        const QString filter = request.value(u"filter");
        const QDateTime start = *Rfc3339::parse(request.value(u"interval.startTime"));
        const QDateTime end = *Rfc3339::parse(request.value(u"interval.endTime"));
        for (const auto kind : allCases<ResourceKind>()) {
            const auto &headlines = Headlines::of(kind);
            for (int h = 0; h < headlines.size(); ++h) {
                if (KindQuery::filter(headlines[h].series.query) != filter)
                    continue;
                if (failing.contains(kind))
                    throw Error(QStringLiteral("Permission denied on the load balancers' metrics."));
                co_return QList<QJsonObject>{page(project, kind, h, start, end)};
            }
        }
        co_return QList<QJsonObject>{QJsonObject()};
    }

    QHash<QString, Level> levels; // by resource ID
    QSet<ResourceKind> failing;
    int lists = 0;

private:
    QJsonObject page(
        const QString &project, ResourceKind kind, int headline, const QDateTime &start, const QDateTime &end) const
    {
        const auto &about = Headlines::of(kind)[headline];
        const bool past = end < m_now.addSecs(-3600);
        QJsonArray series;
        for (const auto &resource : m_resources) {
            if (resource.project != project || resource.kind != kind || !levels.contains(resource.id()))
                continue;
            const Level level = levels.value(resource.id());
            const double target = headline == 0 ? (past ? level.dayBefore : level.today) : 0;
            QJsonArray points;
            const qint64 span = start.secsTo(end);
            for (qint64 back = 60; back <= span; back += 300) {
                const double climbed = target * (0.9 + 0.1 * double(span - back) / double(span));
                points.append(
                    QJsonObject{{"interval", QJsonObject{{"endTime", Rfc3339::formatSeconds(end.addSecs(-back))}}},
                        {"value", QJsonObject{{"doubleValue", climbed / about.series.query.scale}}}});
            }
            series.append(
                QJsonObject{{"resource", QJsonObject{{"labels", QJsonObject{{about.label, resource.matchValue}}}}},
                    {"points", points}});
        }
        return {{"timeSeries", series}};
    }

    QDateTime m_now;
    QList<Resource> m_resources;
};

Resource run(const char *project, const char *name)
{
    return Resource(ResourceKind::cloudRun, QString::fromLatin1(project), QString::fromLatin1(name));
}

QString idOf(const char *project, const char *name)
{
    return run(project, name).id();
}

// The resource IDs of the rows as the table shows them, top to bottom ("" for a heading).
QStringList shownIDs(const OverviewPage &page)
{
    QStringList ids;
    const auto *rows = page.table()->model();
    for (int row = 0; row < rows->rowCount(); ++row)
        ids.append(rows->index(row, 0).data(OverviewTable::ResourceIDRole).toString());
    return ids;
}

QModelIndex shownIndex(const OverviewPage &page, const QString &resourceID, int column)
{
    const auto *rows = page.table()->model();
    for (int row = 0; row < rows->rowCount(); ++row) {
        if (rows->index(row, 0).data(OverviewTable::ResourceIDRole).toString() == resourceID)
            return rows->index(row, column);
    }
    return {};
}

// What the table draws of one cell, from a picture of its viewport.
QImage drawnCell(const OverviewPage &page, const QModelIndex &index)
{
    auto *viewport = page.table()->viewport();
    return viewport->grab(page.table()->visualRect(index)).toImage();
}

int countPixels(const QImage &image, const std::function<bool(const QColor &)> &matches)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += matches(QColor(image.pixel(x, y))) ? 1 : 0;
    return count;
}

bool near(const QColor &a, const QColor &b, int tolerance = 40)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace

class TestOverviewPage : public QObject
{
    Q_OBJECT

    std::unique_ptr<ModelFixture> f;
    std::shared_ptr<ScriptedSource> source;

    // Two projects: shop-prod's services steady, rising threefold, falling by three quarters and
    // missing from the answer, a bucket, and load balancers that cannot be read; shop-staging's
    // one steady service.
    std::unique_ptr<AppModel> scriptedModel()
    {
        f->folder.write(QStringLiteral("Nimbrel/workspace.json"),
            R"({"projects":[{"projectID":"shop-prod"},{"projectID":"shop-staging"}]})");
        source = std::make_shared<ScriptedSource>(f->now,
            QList<Resource>{run("shop-prod", "api"), run("shop-prod", "web"), run("shop-prod", "jobs"),
                run("shop-prod", "idle"), Resource(ResourceKind::bucket, QStringLiteral("shop-prod"), "assets"),
                Resource(ResourceKind::loadBalancer, QStringLiteral("shop-prod"), "lb-main"),
                run("shop-staging", "api")});
        source->levels = {{idOf("shop-prod", "api"), {10, 10}}, {idOf("shop-prod", "web"), {30, 10}},
            {idOf("shop-prod", "jobs"), {2, 8}}, {Resource(ResourceKind::bucket, "shop-prod", "assets").id(), {5, 5}},
            {idOf("shop-staging", "api"), {1, 1}}};
        source->failing = {ResourceKind::loadBalancer};
        auto env = f->environment();
        env.sourceFor = [held = source](const ProjectEntry &) { return held; };
        auto model = std::make_unique<AppModel>(env);
        model->start();
        [&] { QTRY_VERIFY(model->projects()->discovering().isEmpty()); }();
        return model;
    }

    // A page shown for a project (none: all of them), every kind answered.
    static std::unique_ptr<OverviewPage> shownPage(
        AppModel *model, std::optional<QString> project, QSize size = {1100, 600})
    {
        auto page = std::make_unique<OverviewPage>(model, TimeDisplay{QLocale::c(), ZoneChoice::utc});
        page->setProject(std::move(project));
        page->resize(size);
        page->show();
        auto *overview = model->onCall()->overview();
        [&] { QTRY_VERIFY(overview->isActive() && !overview->isLoading()); }();
        QCoreApplication::processEvents(); // the summary, once per turn
        return page;
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<ModelFixture>();
        Palettes::apply(false);
    }
    void cleanup()
    {
        source.reset();
        f.reset();
    }

    void sparklineRuns_data()
    {
        QTest::addColumn<QList<QPointF>>("points");
        QTest::addColumn<QList<QPolygonF>>("expected");
        // A span of 100 s on a 100 × 10 area: x is seconds, y runs from the highest (0) to the lowest (10).
        QTest::newRow("climbs") << QList<QPointF>{{0, 1}, {50, 2}, {100, 3}}
                                << QList<QPolygonF>{QPolygonF{{0, 10}, {50, 5}, {100, 0}}};
        QTest::newRow("flat in the middle")
            << QList<QPointF>{{0, 4}, {100, 4}} << QList<QPolygonF>{QPolygonF{{0, 5}, {100, 5}}};
        QTest::newRow("a gap breaks it") << QList<QPointF>{{0, 0}, {20, qQNaN()}, {40, 2}, {60, 1}}
                                         << QList<QPolygonF>{QPolygonF{{0, 10}}, QPolygonF{{40, 0}, {60, 5}}};
        QTest::newRow("outside the span") << QList<QPointF>{{-30, 100}, {10, 1}, {90, 2}, {130, -100}}
                                          << QList<QPolygonF>{QPolygonF{{10, 10}, {90, 0}}};
        QTest::newRow("nothing") << QList<QPointF>{} << QList<QPolygonF>{};
    }

    void sparklineRuns()
    {
        QFETCH(QList<QPointF>, points);
        QFETCH(QList<QPolygonF>, expected);
        // Points outside the span are left out, and neither stretch the scale nor break the line.
        const auto runs = Sparkline::polylines(points, {0, 100}, QRectF(0, 0, 100, 10));
        QCOMPARE(runs, expected);
        QCOMPARE(Sparkline::hasLine(points, {0, 100}), !expected.isEmpty());
    }

    // The page reads only while it is on screen; its rows fill in as kinds answer.
    void readsOnlyWhileShown()
    {
        auto model = scriptedModel();
        auto *overview = model->onCall()->overview();
        OverviewPage page(model.get(), {});
        page.setProject(QStringLiteral("shop-prod"));
        page.resize(1000, 500);
        QVERIFY(!overview->isActive());
        QCOMPARE(source->lists, 0);

        page.show();
        QVERIFY(overview->isActive());
        // Before the first answer the values are blank and the headings say they are loading.
        const auto heading = page.rows()->index(0, OverviewTable::StatusColumn);
        QVERIFY(heading.data(OverviewTable::LoadingRole).toBool());
        QTRY_VERIFY(!overview->isLoading());
        QVERIFY(source->lists > 0);
        QTRY_COMPARE(page.summary(), QStringLiteral("6 resources · 2 unusual · 1 kind could not be read"));
        const auto web = shownIndex(page, idOf("shop-prod", "web"), OverviewTable::NowColumn);
        QCOMPARE(web.data().toString(), QStringLiteral("30/s"));

        // A second page keeps it reading when the first one goes.
        OverviewPage other(model.get(), {});
        other.show();
        page.hide();
        QVERIFY(overview->isActive());
        other.hide();
        QVERIFY(!overview->isActive());
        const int lists = source->lists;
        f->now = f->now.addSecs(30);
        model->tick();
        QTest::qWait(50);
        QCOMPARE(source->lists, lists);
    }

    void sortsByAColumnsTitle_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QStringList>("ascending");
        QTest::addColumn<QStringList>("descending");
        // Within Cloud Run: idle has no value and comes last both ways; api and web were both at
        // 10/s the day before and keep their names' order both ways.
        QTest::newRow("name") << int(OverviewTable::NameColumn) << QStringList{"api", "idle", "jobs", "web"}
                              << QStringList{"web", "jobs", "idle", "api"};
        QTest::newRow("now") << int(OverviewTable::NowColumn) << QStringList{"jobs", "api", "web", "idle"}
                             << QStringList{"web", "api", "jobs", "idle"};
        QTest::newRow("day before") << int(OverviewTable::DayBeforeColumn) << QStringList{"jobs", "api", "web", "idle"}
                                    << QStringList{"api", "web", "jobs", "idle"};
        QTest::newRow("change") << int(OverviewTable::ChangeColumn) << QStringList{"jobs", "api", "web", "idle"}
                                << QStringList{"web", "api", "jobs", "idle"};
    }

    void sortsByAColumnsTitle()
    {
        QFETCH(int, column);
        QFETCH(QStringList, ascending);
        QFETCH(QStringList, descending);
        auto model = scriptedModel();
        auto page = shownPage(model.get(), QStringLiteral("shop-prod"));
        auto *header = page->table()->horizontalHeader();
        const auto services = [&] {
            QStringList names;
            for (const auto &id : shownIDs(*page)) {
                if (id.startsWith(u"shop-prod/cloudRun/"))
                    names.append(id.section(u'/', 2));
            }
            return names;
        };
        const auto clickTitle = [&] {
            const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
        };
        if (column != OverviewTable::NameColumn)
            clickTitle();
        QCOMPARE(header->sortIndicatorSection(), column);
        QCOMPARE(services(), ascending);
        clickTitle();
        QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
        QCOMPARE(services(), descending);
        // Kinds keep their order and headings stay on top of their rows.
        const auto ids = shownIDs(*page);
        QCOMPARE(ids.first(), QString());
        QCOMPARE(ids.indexOf(QString(), 1), 5);
    }

    void mostUnusualFirst()
    {
        auto model = scriptedModel();
        auto page = shownPage(model.get(), QStringLiteral("shop-prod"));
        auto *order = page->findChild<QComboBox *>(QStringLiteral("overviewOrder"));
        order->setCurrentIndex(1);
        QVERIFY(!page->rows()->isGrouped());
        QCOMPARE(page->table()->horizontalHeader()->sortIndicatorSection(), int(OverviewTable::StatusColumn));
        const auto ids = shownIDs(*page);
        // The kind that failed keeps its heading, first; then the largest changes.
        QCOMPARE(ids.first(), QString());
        QCOMPARE(page->rows()->index(0, 0).data(OverviewTable::ErrorRole).isValid(), true);
        QCOMPARE(ids.mid(1, 2), (QStringList{idOf("shop-prod", "web"), idOf("shop-prod", "jobs")}));
        QVERIFY(!ids.mid(1).contains(QString()));
        order->setCurrentIndex(0);
        QVERIFY(page->rows()->isGrouped());
        QCOMPARE(shownIDs(*page).count(QString()), 3);
    }

    void filterTextNarrowsRows()
    {
        auto model = scriptedModel();
        auto page = shownPage(model.get(), std::nullopt);
        page->setFilterText(QStringLiteral("  AP "));
        // Both projects' "api", under their headings.
        QCOMPARE(shownIDs(*page), (QStringList{"", idOf("shop-prod", "api"), "", idOf("shop-staging", "api")}));
        page->setFilterText(QStringLiteral("nothing-like-it"));
        auto *empty = page->findChild<QLabel *>(QStringLiteral("overviewEmpty"));
        QVERIFY(!page->table()->isVisible());
        QVERIFY(empty->isVisible());
        QCOMPARE(empty->text(), QStringLiteral("No resource matches “nothing-like-it”."));
        page->setFilterText(QString());
        QVERIFY(page->table()->isVisible());
        QCOMPARE(shownIDs(*page).size(), 7 + 4);
    }

    void aRowOpensItsResource()
    {
        auto model = scriptedModel();
        auto page = shownPage(model.get(), QStringLiteral("shop-prod"));
        auto *table = page->table();
        // From the keyboard: the current row, then Return.
        table->setFocus();
        table->setCurrentIndex(shownIndex(*page, idOf("shop-prod", "jobs"), 0));
        QTest::keyClick(table, Qt::Key_Return);
        QCOMPARE(model->projects()->selection(), idOf("shop-prod", "jobs"));
        // With the mouse: a double click anywhere on the row (the first click of it as a user makes it).
        const QRect cell = table->visualRect(shownIndex(*page, idOf("shop-prod", "web"), OverviewTable::ChangeColumn));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(model->projects()->selection(), idOf("shop-prod", "web"));
        // A heading opens nothing.
        table->setCurrentIndex(page->rows()->index(0, 0));
        QTest::keyClick(table, Qt::Key_Return);
        QCOMPARE(model->projects()->selection(), idOf("shop-prod", "web"));
    }

    // Unusual rows say why in words and by the mark's shape, not by colour alone.
    void unusualMarksSayWhy()
    {
        auto model = scriptedModel();
        model->onCall()->overview()->setOpenAlerts({idOf("shop-prod", "api")});
        auto page = shownPage(model.get(), QStringLiteral("shop-prod"));
        const auto status
            = [&](const char *name) { return shownIndex(*page, idOf("shop-prod", name), OverviewTable::StatusColumn); };
        QCOMPARE(status("web").data().toString(), QStringLiteral("Unusual rise"));
        QCOMPARE(status("jobs").data().toString(), QStringLiteral("Unusual fall"));
        QCOMPARE(status("api").data().toString(), QStringLiteral("Alert open"));
        QCOMPARE(status("idle").data().toString(), QString());

        const QColor text = page->table()->palette().color(QPalette::Text);
        const auto markRows = [&](const QImage &cell, const QColor &mark) {
            // Rows of the mark from top to bottom, with how many of its pixels each holds.
            QList<int> widths;
            for (int y = 0; y < cell.height(); ++y) {
                int width = 0;
                for (int x = 0; x < 24 && x < cell.width(); ++x)
                    width += near(QColor(cell.pixel(x, y)), mark, 60) ? 1 : 0;
                if (width > 0)
                    widths.append(width);
            }
            return widths;
        };
        const auto hasWords = [&](const QImage &cell) {
            return countPixels(cell.copy(24, 0, cell.width() - 24, cell.height()), [&](const QColor &c) {
                return near(c, text, 120);
            }) > 10;
        };
        const QImage rise = drawnCell(*page, status("web"));
        const QImage fall = drawnCell(*page, status("jobs"));
        const QImage alert = drawnCell(*page, status("api"));
        lookAt(page.get(), QStringLiteral("overview-marks"));
        QVERIFY(hasWords(rise) && hasWords(fall) && hasWords(alert));
        // A rise points up (narrow on top), a fall down.
        const auto up = markRows(rise, OverviewDelegate::changeColor());
        const auto down = markRows(fall, OverviewDelegate::changeColor());
        QVERIFY(up.size() >= 5 && down.size() >= 5);
        QVERIFY2(up.first() < up.last(), qPrintable(QString::number(up.first()) + u' ' + QString::number(up.last())));
        QVERIFY(down.first() > down.last());
        QVERIFY(markRows(alert, OverviewDelegate::alertColor()).size() >= 5);
        // A usual row draws nothing there.
        const QImage usual = drawnCell(*page, status("idle"));
        const QColor base = page->table()->palette().color(QPalette::Base);
        QCOMPARE(countPixels(usual, [&](const QColor &c) { return !near(c, base, 10); }), 0);
    }

    void sparklineIsDrawn()
    {
        auto model = scriptedModel();
        auto page = shownPage(model.get(), QStringLiteral("shop-prod"));
        const auto trend = [&](const char *name) {
            return drawnCell(*page, shownIndex(*page, idOf("shop-prod", name), OverviewTable::TrendColumn));
        };
        const auto blue = [](const QColor &c) { return near(c, Theme::systemBlue(), 60); };
        const QImage web = trend("web");
        // A line across most of the cell's width.
        int left = web.width();
        int right = 0;
        for (int y = 0; y < web.height(); ++y)
            for (int x = 0; x < web.width(); ++x)
                if (blue(QColor(web.pixel(x, y)))) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        QVERIFY2(right - left > web.width() * 2 / 3, qPrintable(QString::number(right - left)));
        // The resource the answer left out has no line: a dash, and never a line at zero.
        QCOMPARE(countPixels(trend("idle"), blue), 0);
        QCOMPARE(shownIndex(*page, idOf("shop-prod", "idle"), OverviewTable::NowColumn).data().toString(),
            QStringLiteral("—"));

        // Selected, the line takes the selection's text colour so it stays visible.
        page->table()->selectRow(shownIndex(*page, idOf("shop-prod", "web"), 0).row());
        QCOMPARE(countPixels(trend("web"), blue), 0);
    }

    void failedKindShowsItsError()
    {
        auto model = scriptedModel();
        auto page = shownPage(model.get(), QStringLiteral("shop-prod"));
        QModelIndex heading;
        for (int row = 0; row < page->rows()->rowCount(); ++row) {
            const auto index = page->rows()->index(row, OverviewTable::StatusColumn);
            if (index.data(OverviewTable::ErrorRole).isValid())
                heading = index;
        }
        QVERIFY(heading.isValid());
        QCOMPARE(heading.data().toString(), QStringLiteral("Permission denied on the load balancers' metrics."));
        // Said in the heading's name cell, where there is room, and marked in its status cell.
        const auto red = [](const QColor &c) { return near(c, Theme::destructive(), 90); };
        QVERIFY(countPixels(drawnCell(*page, heading), red) > 10);
        const QImage name = drawnCell(*page, heading.siblingAtColumn(OverviewTable::NameColumn));
        QVERIFY(countPixels(name.copy(name.width() / 2, 0, name.width() / 2, name.height()), red) > 10);
    }

    void thresholdIsTheUsers()
    {
        auto model = scriptedModel();
        auto page = shownPage(model.get(), QStringLiteral("shop-prod"));
        auto *threshold = page->findChild<QSpinBox *>(QStringLiteral("overviewThreshold"));
        QCOMPARE(threshold->value(), 50);
        QVERIFY(threshold->toolTip().contains(u"50 %"));
        threshold->setValue(250);
        auto *overview = model->onCall()->overview();
        QCOMPARE(overview->thresholdPercent(), 250.0);
        QCOMPARE(threshold->toolTip(), overview->explanation());
        QCOMPARE(f->settings()->value(OverviewModel::thresholdKey).toDouble(), 250.0);
        // +200 % is no longer unusual; -75 % neither.
        QCOMPARE(shownIndex(*page, idOf("shop-prod", "web"), OverviewTable::StatusColumn).data().toString(), QString());
        QCoreApplication::processEvents();
        QCOMPARE(page->summary(), QStringLiteral("6 resources · 1 kind could not be read"));
        // Changed elsewhere (another window), the control follows.
        overview->setThresholdPercent(60);
        QCOMPARE(threshold->value(), 60);
    }

    void slideKeepsScrollAndSelection()
    {
        auto model = scriptedModel();
        auto page = shownPage(model.get(), std::nullopt, {900, 260});
        auto *table = page->table();
        auto *bar = table->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        const QString chosen = idOf("shop-staging", "api");
        table->selectRow(shownIndex(*page, chosen, 0).row());
        bar->setValue(bar->maximum());
        const int scrolled = bar->value();
        const int lists = source->lists;

        // The clock's tick: a new window, every kind read again.
        source->levels[idOf("shop-prod", "api")] = {40, 10};
        f->now = f->now.addSecs(30);
        model->tick();
        QTRY_VERIFY(source->lists > lists && !model->onCall()->overview()->isLoading());
        QCOMPARE(shownIndex(*page, idOf("shop-prod", "api"), OverviewTable::NowColumn).data().toString(),
            QStringLiteral("40/s"));
        QCOMPARE(bar->value(), scrolled);
        const auto selected = table->selectionModel()->selectedRows();
        QCOMPARE(selected.size(), 1);
        QCOMPARE(selected.first().data(OverviewTable::ResourceIDRole).toString(), chosen);
    }

    void rowsAreNamedForScreenReaders()
    {
        auto model = scriptedModel();
        auto page = shownPage(model.get(), QStringLiteral("shop-prod"));
        auto *node = QAccessible::queryAccessibleInterface(page->table());
        QVERIFY(node);
        QCOMPARE(node->text(QAccessible::Name), QStringLiteral("Overview of shop-prod"));
        auto *cells = node->tableInterface();
        QVERIFY(cells);
        const int web = shownIndex(*page, idOf("shop-prod", "web"), 0).row();
        const QString spoken = cells->cellAt(web, 0)->text(QAccessible::Name);
        QVERIFY2(spoken.startsWith(u"web, Requests: 30/s now, 10/s at this time the day before (+200%)."),
            qPrintable(spoken));
        QVERIFY(spoken.endsWith(u"Unusual rise"));
        QCOMPARE(cells->cellAt(0, 0)->text(QAccessible::Name),
            QStringLiteral("shop-prod · Cloud Run, 4 resources, 2 unusual"));
    }

    // Above the resources, the demo's service health in a line: its budget burning fast and its
    // failing check in words beside shaped marks; the page settles only once it is read; a click
    // or Return opens the project's service health, for one project as for all of them.
    void healthLineOpensTheHealthPage()
    {
        f->now = QDateTime::currentDateTimeUtc();
        auto model = f->makeModel();
        model->projects()->addDemoProject();
        QTRY_VERIFY(model->projects()->discovering().isEmpty());
        auto page = std::make_unique<OverviewPage>(model.get(), TimeDisplay{QLocale::c(), ZoneChoice::utc});
        page->setProject(DemoSource::projectID);
        page->resize(1100, 600);
        page->show();
        auto *lines = page->health();
        QTRY_VERIFY(page->isSettled());
        // Nothing is read for the overview: no line until the service health is read.
        QVERIFY(!lines->isVisible());
        model->onCall()->start();
        QVERIFY(!page->isSettled());
        QTRY_VERIFY(page->isSettled());
        QVERIFY(lines->isVisible());
        QCOMPARE(lines->model()->rowCount(), 1);
        const auto objectives = lines->model()->index(0, OverviewHealthTable::ObjectivesColumn);
        const auto checks = lines->model()->index(0, OverviewHealthTable::ChecksColumn);
        QCOMPARE(objectives.data().toString(), QStringLiteral("4 objectives: 1 burning fast"));
        QVERIFY2(checks.data().toString().startsWith(
                     QStringLiteral("3 uptime checks: Checkout API health failing from Singapore")),
            qPrintable(checks.data().toString()));
        // Every line is whole on screen, above the resources and their controls, laid out as it
        // came (a picture is taken the moment the page settles).
        QCOMPARE(lines->height(), lines->delegate()->rowHeight() + 2 * lines->frameWidth());
        const auto *order = page->findChild<QComboBox *>(QStringLiteral("overviewOrder"));
        QVERIFY2(lines->geometry().bottom() < order->geometry().top(),
            qPrintable(QStringLiteral("%1 %2").arg(lines->geometry().bottom()).arg(order->geometry().top())));
        QVERIFY(lines->geometry().bottom() < page->table()->geometry().top());

        // The marks are drawn beside the words: a diamond for the budget (narrow at its tips, wide
        // in its middle), a square for the check (as wide at the top as in the middle).
        const auto markRows = [&](const QModelIndex &index, const QColor &mark) {
            const QImage cell = lines->viewport()->grab(lines->visualRect(index)).toImage();
            QList<int> widths;
            for (int y = 0; y < cell.height(); ++y) {
                int width = 0;
                for (int x = 0; x < 24 && x < cell.width(); ++x)
                    width += near(QColor(cell.pixel(x, y)), mark, 60) ? 1 : 0;
                if (width > 0)
                    widths.append(width);
            }
            return widths;
        };
        const auto diamond = markRows(objectives, OverviewHealthDelegate::warningColor());
        const auto square = markRows(checks, OverviewHealthDelegate::badColor());
        lookAt(page.get(), QStringLiteral("overview-health"));
        QVERIFY(diamond.size() >= 7 && square.size() >= 7);
        const int middle = *std::max_element(diamond.cbegin(), diamond.cend());
        QVERIFY2(diamond.first() < middle - 3 && diamond.last() < middle - 3,
            qPrintable(QStringLiteral("%1 %2 %3").arg(diamond.first()).arg(middle).arg(diamond.last())));
        QVERIFY(std::abs(square.first() - square[square.size() / 2]) <= 1);
        // The words are there too, not the colour alone.
        const QColor text = lines->palette().color(QPalette::Text);
        for (const auto &index : {objectives, checks}) {
            const QImage cell = lines->viewport()->grab(lines->visualRect(index)).toImage();
            QVERIFY(countPixels(cell.copy(24, 0, cell.width() - 24, cell.height()), [&](const QColor &c) {
                return near(c, text, 120);
            }) > 10);
        }

        // A click opens the project's service health.
        QTest::mouseClick(lines->viewport(), Qt::LeftButton, {}, lines->visualRect(checks).center());
        QCOMPARE(model->projects()->selection(), QStringLiteral("demo-shop-prod/health"));

        // Every project: the line names its project and opens from the keyboard.
        model->projects()->setSelection(QStringLiteral("@all"));
        page->setProject(std::nullopt);
        QCOMPARE(lines->model()->index(0, 0).data().toString(), QStringLiteral("demo-shop-prod · Service health"));
        lines->setFocus();
        lines->setCurrentIndex(lines->model()->index(0, 0));
        QTest::keyClick(lines, Qt::Key_Return);
        QCOMPARE(model->projects()->selection(), QStringLiteral("demo-shop-prod/health"));

        // The sidebar's filter narrows the lines as it narrows the sidebar.
        page->setFilterText(QStringLiteral("checkout"));
        QVERIFY(!lines->isVisible());
        page->setFilterText(QString());
        QVERIFY(lines->isVisible());
    }

    // The demo project and all projects, light and dark, at two sizes, for a person to look at
    // (NBR_LOOK_DIR); every demo resource has its headline now.
    void demoOverview()
    {
        f->now = QDateTime::currentDateTimeUtc();
        auto model = f->makeModel();
        model->projects()->addDemoProject();
        QTRY_VERIFY(model->projects()->discovering().isEmpty());
        model->onCall()->start();
        auto page = shownPage(model.get(), QStringLiteral("demo-shop-prod"));
        const auto resources = model->projects()->resources().value(DemoSource::projectID);
        QVERIFY(!resources.isEmpty());
        for (const auto &resource : resources) {
            const auto now = shownIndex(*page, resource.id(), OverviewTable::NowColumn);
            QVERIFY2(now.data(OverviewTable::ValueRole).isValid(), qPrintable(resource.id()));
        }
        // The open alert on checkout-api's latency marks its row.
        const QString checkout = QStringLiteral("demo-shop-prod/cloudRun/checkout-api");
        QTRY_COMPARE(
            shownIndex(*page, checkout, OverviewTable::StatusColumn).data().toString(), QStringLiteral("Alert open"));
        for (const bool dark : {false, true}) {
            Palettes::apply(dark);
            for (const QSize size : {QSize(1030, 760), QSize(1670, 1140)}) {
                const QString suffix
                    = (dark ? QStringLiteral("-dark-") : QStringLiteral("-light-")) + QString::number(size.width());
                page->resize(size);
                page->setProject(QStringLiteral("demo-shop-prod"));
                QCoreApplication::processEvents();
                lookAt(page.get(), QStringLiteral("overview-demo") + suffix);
                page->setProject(std::nullopt);
                QCoreApplication::processEvents();
                lookAt(page.get(), QStringLiteral("overview-all") + suffix);
            }
        }
        Palettes::apply(false);
    }
};

QTEST_MAIN(TestOverviewPage)
#include "tst_overviewpage.moc"
