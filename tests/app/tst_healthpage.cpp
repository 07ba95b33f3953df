#include "HealthFixture.h"
#include "LookAt.h"
#include "health/BurnRate.h"
#include "health/HealthReader.h"
#include "health/ServiceHealthModel.h"
#include "health/SloTable.h"
#include "health/UptimeTable.h"
#include "loading/PanelLoad.h"
#include "sources/DemoSource.h"
#include "state/OnCallModels.h"
#include "views/dashboard/CardMenu.h"
#include "views/dashboard/PanelCard.h"
#include "views/dashboard/QueryWindow.h"
#include "views/health/HealthChartPanel.h"
#include "views/health/HealthPage.h"
#include "views/health/HealthStyle.h"
#include "views/health/HealthTable.h"
#include "views/style/Palettes.h"

#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QToolButton>

using namespace nbr;
using namespace nbr::test;

namespace {

QStringList column(const QAbstractItemModel &model, int column)
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts.append(model.index(row, column).data().toString());
    return texts;
}

QStringList panelIDs(const HealthChartPanel &charts)
{
    QStringList ids;
    for (const auto *card : charts.cards())
        ids.append(card->panel().id);
    return ids;
}

// The page scrolls, never a table: every row is on the table whole.
bool showsEveryRow(const QTableView &table)
{
    const auto *model = table.model();
    const auto last = model->index(model->rowCount() - 1, model->columnCount() - 1);
    return table.viewport()->rect().contains(table.visualRect(last));
}

void click(QTableView *table, const QModelIndex &index)
{
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(index).center());
}

// A source that counts the list requests it passes on.
class CountingSource : public MetricsSource
{
public:
    explicit CountingSource(std::shared_ptr<MetricsSource> inner)
        : m_inner(std::move(inner))
    {
    }

    QCoro::Task<QList<Resource>> discover(QString project, CancelToken cancel) override
    {
        return m_inner->discover(std::move(project), std::move(cancel));
    }
    QCoro::Task<QList<Series>> fetch(PanelTemplate panel, Resource resource, TimeWindow window, CancelToken cancel,
        std::shared_ptr<FetchNotes> notes) override
    {
        return m_inner->fetch(std::move(panel), std::move(resource), window, std::move(cancel), std::move(notes));
    }
    QCoro::Task<QList<QJsonObject>> list(QString project, ListRequest request, CancelToken cancel) override
    {
        ++lists;
        return m_inner->list(std::move(project), std::move(request), std::move(cancel));
    }

    int lists = 0;

private:
    std::shared_ptr<MetricsSource> m_inner;
};

bool near(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) <= 10 && std::abs(a.green() - b.green()) <= 10
        && std::abs(a.blue() - b.blue()) <= 10;
}

} // namespace

// The service-health page of a project, against the fake Google's service-monitoring and
// uptime endpoints.
class TestHealthPage : public QObject
{
    Q_OBJECT

    std::unique_ptr<HealthFixture> f;
    std::unique_ptr<AppModel> model;

    // The page of a project, on screen, once its first read has ended.
    std::unique_ptr<HealthPage> shownPage(const QString &project)
    {
        // An hour in steps of a minute: 61 of them.
        model->time()->setPreset(WindowPreset::hour1);
        auto page = std::make_unique<HealthPage>(model.get(), project);
        page->resize(1100, 900);
        page->show();
        const auto *health = model->onCall()->health();
        if (!QTest::qWaitForWindowExposed(page.get())
            || !QTest::qWaitFor([&] { return health->isSettled(project) && !health->isReading(project); }, 10000))
            return nullptr;
        return page;
    }

    static QLabel *label(const HealthPage &page, const char *name)
    {
        return page.findChild<QLabel *>(QString::fromLatin1(name));
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<HealthFixture>();
        model = f->makeHealthModel();
    }

    void cleanup()
    {
        model.reset();
        f.reset();
    }

    // Least budget left first; an objective without numbers last. Each number as the page
    // writes it, the budget also as the bar's fraction.
    void objectivesByBudget()
    {
        auto page = shownPage("shop-prod");
        QVERIFY(page);
        const auto &rows = *page->sloRows();
        QCOMPARE(column(rows, SloTable::ObjectiveColumn),
            (QStringList{"Requests succeed", "Fast enough", "Pages load", "Brand new"}));
        QCOMPARE(
            column(rows, SloTable::ServiceColumn), (QStringList{"Checkout", "Checkout", "Storefront", "Storefront"}));
        QCOMPARE(column(rows, SloTable::BudgetColumn), (QStringList{"40%", "60%", "80%", "—"}));
        QCOMPARE(column(rows, SloTable::GoalColumn), (QStringList{"99.9%", "95%", "99.5%", "99%"}));
        QCOMPARE(column(rows, SloTable::ComplianceColumn), (QStringList{"99.94%", "97%", "99.9%", "—"}));
        QCOMPARE(column(rows, SloTable::BurnRate1hColumn), (QStringList{"16", "0.5", "0.2", "—"}));
        QCOMPARE(column(rows, SloTable::StateColumn), (QStringList{"Burning fast", "OK", "OK", "No data"}));
        QCOMPARE(rows.index(0, SloTable::BudgetColumn).data(SloTable::BudgetRole).toDouble(), 0.4);
        QVERIFY(!rows.index(3, SloTable::BudgetColumn).data(SloTable::BudgetRole).isValid());
        QVERIFY(page->sloTable()->isVisible());
        QVERIFY(showsEveryRow(*page->sloTable()));
        QVERIFY(!label(*page, "healthNote")->isVisible());
        QVERIFY(!label(*page, "healthEmpty")->isVisible());
    }

    // The rule for "burning fast", with the thresholds of the row's own period, on its burn rates
    // and its state.
    void burnRuleInTooltips_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("thresholds");
        QTest::newRow("30 days") << 0 << "above 14.4 over the last hour and above 6 over the last 6 hours";
        QTest::newRow("7 days") << 1 << "above 3.36 over the last hour and above 1.4 over the last 6 hours";
        QTest::newRow("a calendar month") << 2 << "above 14.4 over the last hour and above 6 over the last 6 hours";
        QTest::newRow("1 day: never below 1") << 3 << "above 1 over the last hour and above 1 over the last 6 hours";
    }

    void burnRuleInTooltips()
    {
        QFETCH(int, row);
        QFETCH(QString, thresholds);
        auto page = shownPage("shop-prod");
        QVERIFY(page);
        const auto &rows = *page->sloRows();
        const auto rule = BurnRate::ruleText(rows.rows()[row].objective.periodSeconds());
        QVERIFY2(rule.contains(thresholds), qPrintable(rule));
        for (int column : {SloTable::BurnRate1hColumn, SloTable::BurnRate6hColumn, SloTable::StateColumn})
            QCOMPARE(rows.index(row, column).data(Qt::ToolTipRole).toString(), rule);
    }

    // Every cell says its state in words: a failing newest step, the share over the range, a
    // location the check runs from but Google sent nothing for, a location it does not run from.
    void matrixCellsInWords()
    {
        auto page = shownPage("shop-prod");
        QVERIFY(page);
        const auto &matrix = *page->uptimeRows();
        QCOMPARE(column(matrix, UptimeTable::checkColumn), (QStringList{"EU API", "Home page"}));
        QVERIFY(showsEveryRow(*page->uptimeMatrix()));
        QStringList regions;
        for (int c = 1; c < matrix.columnCount(); ++c)
            regions.append(matrix.headerData(c, Qt::Horizontal).toString());
        QCOMPARE(regions, (QStringList{"Singapore", "Belgium", "Iowa"}));
        const auto text = [&](const QString &check, const QString &location) {
            return matrix.indexOf(check, location).data().toString();
        };
        // The newest of an hour's 61 steps failed: 60 of 61 passed over the range.
        QCOMPARE(text("home-1", "usa-iowa"), QStringLiteral("Failing · 98.4%"));
        QCOMPARE(text("home-1", "eur-belgium"), QStringLiteral("Passing · 100%"));
        QCOMPARE(text("home-1", "apac-singapore"), QStringLiteral("Partly failing · 50%"));
        QCOMPARE(text("eu-2", "eur-belgium"), QStringLiteral("No data"));
        QCOMPARE(text("eu-2", "usa-iowa"), QStringLiteral("Not checked"));
        QVERIFY(matrix.indexOf("home-1", "usa-iowa").data(Qt::ToolTipRole).toString().contains("Latency: 80 ms now"));
    }

    // The words come with a colour, drawn beside them: the dot of each cell is its state's.
    void matrixCellsInColour_data()
    {
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("location");
        QTest::addColumn<int>("state");
        QTest::newRow("failing") << "home-1"
                                 << "usa-iowa" << int(UptimeState::failing);
        QTest::newRow("passing") << "home-1"
                                 << "eur-belgium" << int(UptimeState::passing);
        QTest::newRow("partly failing") << "home-1"
                                        << "apac-singapore" << int(UptimeState::partlyFailing);
        QTest::newRow("no data") << "eu-2"
                                 << "eur-belgium" << int(UptimeState::noData);
    }

    void matrixCellsInColour()
    {
        QFETCH(QString, check);
        QFETCH(QString, location);
        QFETCH(int, state);
        auto page = shownPage("shop-prod");
        QVERIFY(page);
        auto *table = page->uptimeMatrix();
        const auto index = page->uptimeRows()->indexOf(check, location);
        QCOMPARE(index.data(UptimeTable::StateRole).toInt(), state);
        const QImage image = table->viewport()->grab().toImage();
        const QRect cell = table->visualRect(index);
        const QColor drawn = image.pixelColor(cell.left() + 16, cell.center().y());
        const QColor wanted = HealthStyle::color(table, UptimeState(state));
        QVERIFY2(near(drawn, wanted), qPrintable(drawn.name() + " is not " + wanted.name()));
    }

    // A row opens its charts as cards below its table; another row replaces them; a cell of the
    // matrix opens that check from that region, the check's name every region at once.
    void rowsOpenTheirCharts()
    {
        auto page = shownPage("shop-prod");
        QVERIFY(page);
        auto *charts = page->charts();
        QVERIFY(!charts->isVisible());
        f->google.clear();

        click(page->sloTable(), page->sloRows()->index(0, SloTable::ServiceColumn));
        QVERIFY(charts->isVisible());
        QCOMPARE(panelIDs(*charts), (QStringList{"slo.budget", "slo.burnRate", "slo.compliance"}));
        QCOMPARE(charts->findChild<QLabel *>("chartsTitle")->text(), QStringLiteral("Requests succeed"));
        for (auto *card : charts->cards())
            QTRY_VERIFY2(card->load()->isSettled(), qPrintable(card->panel().id));
        for (auto *card : charts->cards())
            QVERIFY2(card->load()->hasPoints(), qPrintable(card->panel().id));
        QCOMPARE(charts->cards()[0]->shownValue(), std::optional(40.0));
        QVERIFY(f->seriesRequests().constFirst().queryValue("filter").startsWith(
            "select_slo_budget_fraction(\"projects/shop-prod/services/checkout/serviceLevelObjectives/availability\""));

        click(page->uptimeMatrix(), page->uptimeRows()->indexOf("home-1", "usa-iowa"));
        QCOMPARE(panelIDs(*charts), (QStringList{"uptime.passed", "uptime.latency"}));
        QVERIFY(page->sloTable()->selectionModel()->selectedRows().isEmpty());
        QTRY_VERIFY(charts->cards()[1]->load()->isSettled());
        QCOMPARE(charts->cards()[1]->shownValue(), std::optional(80.0));

        click(page->uptimeMatrix(), page->uptimeRows()->indexOf("home-1"));
        QTRY_VERIFY(charts->cards()[0]->load()->isSettled());
        QStringList lines;
        for (const auto &series : charts->cards()[0]->load()->series())
            lines.append(series.name);
        QCOMPARE(lines, (QStringList{"Singapore", "Belgium", "Iowa"}));

        charts->findChild<QToolButton *>("closeCharts")->click();
        QVERIFY(!charts->isVisible());
        QVERIFY(charts->cards().isEmpty());
    }

    // An opened chart is a card like any other: its menu shows the query it read and opens the
    // console's page of objectives.
    void openedChartHasTheCardMenu()
    {
        auto page = shownPage("shop-prod");
        QVERIFY(page);
        page->openObjective("projects/shop-prod/services/checkout/serviceLevelObjectives/availability");
        auto *card = page->charts()->cards().value(1);
        QVERIFY(card);
        QTRY_VERIFY(card->load()->isSettled());
        const QString query = QueryWindow::describe(*card->load());
        QVERIFY2(query.startsWith("Burn rate — Requests succeed · shop-prod"), qPrintable(query));
        QVERIFY2(query.contains("  Filter: select_slo_burn_rate(\"projects/shop-prod/services/checkout/"
                                "serviceLevelObjectives/availability\", \"6h\")\n  Aligner: ALIGN_NEXT_OLDER"),
            qPrintable(query));
        QVERIFY(query.contains("  Pages fetched: 1"));

        std::unique_ptr<QMenu> menu(CardMenu::make(card, card->load(), model.get(), nullptr));
        auto *console = menu->findChild<QAction *>("openConsole");
        QVERIFY(console);
        console->trigger();
        QTRY_COMPARE(f->openedURLs.size(), 1);
        QCOMPARE(
            f->openedURLs.value(0), QUrl("https://console.cloud.google.com/monitoring/services?project=shop-prod"));
        QVERIFY(menu->findChild<QAction *>("copyData")->isEnabled());
    }

    // A project Google refused shows one quiet note, not an error, and nothing else.
    void refusedProjectHasOneQuietNote()
    {
        auto page = shownPage("locked-prod");
        QVERIFY(page);
        auto *note = label(*page, "healthNote");
        QVERIFY(note->isVisible());
        QCOMPARE(note->text(), "Google answered 403: " + f->refusal);
        for (const char *name : {"sloSection", "uptimeSection"})
            QVERIFY2(!page->findChild<QWidget *>(name)->isVisible(), name);
        QVERIFY(!label(*page, "healthEmpty")->isVisible());
        QVERIFY(!page->findChild<QWidget *>("healthReading")->isVisible());
    }

    void emptyProjectSaysSo()
    {
        auto page = shownPage("quiet-prod");
        QVERIFY(page);
        QVERIFY(label(*page, "healthEmpty")->isVisible());
        QVERIFY(!label(*page, "healthNote")->isVisible());
        QVERIFY(!page->findChild<QWidget *>("sloSection")->isVisible());
    }

    // Steady state: the page adds no reads of its own to the model's rounds (six an hour); an
    // open objective's cards add their four series each time the window slides, as any card does,
    // and only while on screen. For Google's project as for the demo shop.
    void readsPerHour_data()
    {
        QTest::addColumn<QString>("project");
        QTest::addColumn<int>("perRead");
        QTest::newRow("a project of Google's") << "shop-prod" << HealthReader::requestsPerRead(2, 4, 2);
        QTest::newRow("the demo shop") << DemoSource::projectID << HealthReader::requestsPerRead(4, 4, 3);
    }

    void readsPerHour()
    {
        QFETCH(QString, project);
        QFETCH(int, perRead);
        // The demo's reads, counted on their way to it.
        auto env = f->healthEnvironment();
        const auto demo = std::make_shared<CountingSource>(
            std::make_shared<DemoSource>(f->now, QTimeZone::utc(), env.clock, env.demoDelays));
        env.sourceFor = [google = env.sourceFor, demo](const ProjectEntry &entry) {
            return entry.projectID == DemoSource::projectID ? demo : google(entry);
        };
        model = std::make_unique<AppModel>(env);
        if (project == DemoSource::projectID)
            model->projects()->addDemoProject();
        const auto reads = [&] {
            if (project == DemoSource::projectID)
                return qsizetype(demo->lists);
            return qsizetype(std::count_if(
                f->google.requests().cbegin(), f->google.requests().cend(), [&](const RecordedRequest &request) {
                    return request.path.startsWith(QByteArray("/v3/projects/" + project.toLatin1() + "/"));
                }));
        };
        auto page = shownPage(project);
        QVERIFY(page);
        auto *health = model->onCall()->health();
        const auto hour = [&] {
            f->google.clear();
            demo->lists = 0;
            for (int slide = 1; slide <= 120; ++slide) {
                // Each slide's load is waited for until the current window has been read: a slide
                // that came while the last one was still on its way would be folded into it.
                f->now = f->now.addSecs(30);
                model->tick();
                if (slide % 20 == 0)
                    health->poll();
                if (!QTest::qWaitFor(
                        [&] {
                            if (health->isReading(project))
                                return false;
                            const auto window = model->time()->window();
                            for (auto *card : page->charts()->cards()) {
                                const auto *load = card->load();
                                if (load->isActive()
                                    && (load->isLoading() || !load->lastFetch() || load->lastFetch()->window != window))
                                    return false;
                            }
                            return true;
                        },
                        30'000)) {
                    // Say which chart never read the current window, for whoever meets this.
                    for (auto *card : page->charts()->cards()) {
                        const auto *load = card->load();
                        qWarning() << "slide" << slide << "active" << load->isActive() << "loading" << load->isLoading()
                                   << "read" << (load->lastFetch() ? load->lastFetch()->window.end : QDateTime())
                                   << "now" << model->time()->window().end << "error"
                                   << load->error().value_or(QString());
                    }
                    return qsizetype(-1);
                }
            }
            return reads();
        };
        QCOMPARE(hour(), 6 * perRead);
        page->openObjective(page->sloRows()->rows().constFirst().objective.name);
        QCOMPARE(page->charts()->cards().size(), 3);
        // Every chart's first read has come back before the hour starts: a slide that meets a read
        // still on its way leaves it be, and that chart reads the new window only a slide later.
        for (auto *card : page->charts()->cards())
            QTRY_VERIFY(card->load()->isSettled());
        QCOMPARE(hour(), 6 * perRead + 120 * 4);
        page->hide();
        QCOMPARE(hour(), 6 * perRead);
    }

    // The demo's page, as a person sees it, light and dark; pictures only with NBR_LOOK_DIR.
    void demoPage()
    {
        model->projects()->addDemoProject();
        auto page = shownPage(DemoSource::projectID);
        QVERIFY(page);
        QCOMPARE(page->sloRows()->rows().size(), 4);
        QCOMPARE(page->sloRows()->index(0, SloTable::StateColumn).data().toString(), QStringLiteral("Burning fast"));
        const auto failing = page->uptimeRows()->indexOf("checkout-health-9a41", "apac-singapore");
        QVERIFY(failing.data().toString().startsWith("Failing"));
        for (const bool dark : {false, true}) {
            Palettes::apply(dark);
            const QString appearance = dark ? QStringLiteral("-dark") : QStringLiteral("-light");
            page->closeCharts();
            for (const QSize size : {QSize(1030, 760), QSize(1670, 1140)}) {
                page->resize(size);
                QTest::qWait(50);
                lookAt(
                    page.get(), QStringLiteral("health-page-%1x%2").arg(size.width()).arg(size.height()) + appearance);
            }
            page->openObjective(page->sloRows()->rows()[0].objective.name);
            for (auto *card : page->charts()->cards())
                QTRY_VERIFY(card->load()->isSettled());
            for (const QSize size : {QSize(1030, 760), QSize(1670, 1140)}) {
                page->resize(size);
                QTest::qWait(50);
                lookAt(
                    page.get(), QStringLiteral("health-chart-%1x%2").arg(size.width()).arg(size.height()) + appearance);
            }
        }
        Palettes::apply(false);
    }
};

QTEST_MAIN(TestHealthPage)
#include "tst_healthpage.moc"
