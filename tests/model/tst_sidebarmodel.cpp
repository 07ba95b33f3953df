// The sidebar's rows and their filter, without any view: what they list, and what they say when
// a project's state changes (checked by QAbstractItemModelTester and by the signals themselves).
#include "ModelFixture.h"
#include "sidebar/SidebarFilter.h"
#include "sidebar/SidebarModel.h"
#include "storage/WorkspaceStore.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include <coroutine>

using namespace nbr;
using namespace nbr::test;

namespace {
const QString account = QStringLiteral("ops@example.com");

// A source whose discoveries wait until the test says what they found or how they failed.
class HeldSource : public MetricsSource
{
public:
    QCoro::Task<QList<Resource>> discover(QString project, CancelToken) override
    {
        const auto keepAlive = shared_from_this();
        // The awaiter holds nothing that needs destroying: g++ 12 may destroy a co_await
        // operand twice, which would drop a shared text's count once too often.
        struct Wait {
            HeldSource *source;
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<> handle) { source->m_waiting.insert(source->m_arriving, handle); }
            void await_resume() const noexcept { }
        };
        m_arriving = project;
        co_await Wait{this};
        const auto [found, failure] = m_answers.take(project);
        if (failure)
            throw Error(*failure);
        co_return found;
    }
    QCoro::Task<QList<Series>> fetch(
        PanelTemplate, Resource, TimeWindow, CancelToken, std::shared_ptr<FetchNotes>) override
    {
        co_return {};
    }
    QCoro::Task<QList<QJsonObject>> list(QString, ListRequest, CancelToken) override { co_return {}; }

    bool isWaiting(const QString &project) const { return m_waiting.contains(project); }
    // The project's running discovery ends now with what it found, or with a failure.
    void answer(const QString &project, QList<Resource> found, std::optional<QString> failure = std::nullopt)
    {
        const auto handle = m_waiting.take(project);
        QVERIFY2(handle, qPrintable(project));
        m_answers.insert(project, {std::move(found), std::move(failure)});
        handle.resume();
    }
    void answerAll()
    {
        for (const auto &project : m_waiting.keys())
            answer(project, {});
    }

private:
    QString m_arriving;
    QHash<QString, std::coroutine_handle<>> m_waiting;
    QHash<QString, std::pair<QList<Resource>, std::optional<QString>>> m_answers;
};

// Resources written short: "kind/name", with ":engine" for a database's engine.
QList<Resource> resources(const QString &project, const QStringList &written)
{
    QList<Resource> found;
    for (const auto &text : written) {
        const auto kind = fromRawValue<ResourceKind>(text.section(u'/', 0, 0));
        const QString name = text.section(u'/', 1).section(u':', 0, 0);
        const QString engine = text.section(u':', 1);
        found.append(Resource(*kind, project, name, std::nullopt,
            engine.isEmpty() ? Labels() : Labels{{QStringLiteral("engine"), engine}}));
    }
    return found;
}

QString keyOf(const QModelIndex &index)
{
    return index.isValid() ? index.data(SidebarModel::KeyRole).toString() : QStringLiteral("top");
}

// What a model says about its rows, a line a signal, naming rows by what they show:
// "+parent[first,last]" inserted, "-parent[first,last]" removed, "~row" changed.
struct Recorder {
    QStringList said;
    explicit Recorder(QAbstractItemModel *model)
    {
        const auto range = [](const QModelIndex &parent, int first, int last) {
            return QStringLiteral("%1[%2,%3]").arg(keyOf(parent)).arg(first).arg(last);
        };
        QObject::connect(model, &QAbstractItemModel::rowsInserted, model,
            [this, range](
                const QModelIndex &parent, int first, int last) { said << u'+' + range(parent, first, last); });
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, model,
            [this, range](
                const QModelIndex &parent, int first, int last) { said << u'-' + range(parent, first, last); });
        QObject::connect(
            model, &QAbstractItemModel::dataChanged, model, [this](const QModelIndex &top, const QModelIndex &bottom) {
                said << u'~' + keyOf(top) + (top == bottom ? QString() : u".." + keyOf(bottom));
            });
        QObject::connect(model, &QAbstractItemModel::rowsMoved, model, [this] { said << QStringLiteral("moved"); });
        QObject::connect(model, &QAbstractItemModel::modelReset, model, [this] { said << QStringLiteral("reset"); });
        QObject::connect(
            model, &QAbstractItemModel::layoutChanged, model, [this] { said << QStringLiteral("layout"); });
    }
};

// Every row under `parent`, depth first, as "key" (with the row kind's first letter for notes).
QStringList rowsOf(const QAbstractItemModel &model, const QModelIndex &parent = {})
{
    QStringList rows;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const auto index = model.index(row, 0, parent);
        rows << keyOf(index);
        rows << rowsOf(model, index);
    }
    return rows;
}

// The rows above the projects, as rowsOf() names them.
const QStringList entries{"@alerts", "@all"};

// The nth project's row.
QModelIndex projectRow(const QAbstractItemModel &model, int n)
{
    return model.index(SidebarModel::entryCount + n, 0);
}

QHash<QString, QPersistentModelIndex> resourceRows(const QAbstractItemModel &model, const QModelIndex &parent = {})
{
    QHash<QString, QPersistentModelIndex> rows;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const auto index = model.index(row, 0, parent);
        if (index.data(SidebarModel::RowKindRole).toInt() == SidebarModel::ResourceRow)
            rows.insert(index.data(SidebarModel::ResourceIDRole).toString(), index);
        rows.insert(resourceRows(model, index));
    }
    return rows;
}
} // namespace

class TestSidebarModel : public QObject
{
    Q_OBJECT

    std::unique_ptr<ModelFixture> f;
    std::shared_ptr<HeldSource> source;
    std::unique_ptr<AppModel> model;

    // The projects (real ones, read with `account`; "demo" is the demo project) in a saved
    // workspace, and a model over them whose discoveries wait for the test.
    AppModel &start(const QStringList &projects)
    {
        Workspace workspace;
        for (const auto &project : projects)
            workspace.projects.append(project == u"demo" ? ProjectEntry(project) : ProjectEntry(project, account));
        WorkspaceStore::save(workspace, f->workspacePath());
        auto env = f->environment();
        env.sourceFor = [held = source](const ProjectEntry &) { return held; };
        model = std::make_unique<AppModel>(env);
        return *model;
    }

    static void check(QAbstractItemModel *rows)
    {
        new QAbstractItemModelTester(rows, QAbstractItemModelTester::FailureReportingMode::QtTest, rows);
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<ModelFixture>();
        source = std::make_shared<HeldSource>();
    }
    void cleanup()
    {
        // Discoveries still held end before their model goes.
        source->answerAll();
        model.reset();
        source.reset();
        f.reset();
    }

    // Projects in workspace order; under each, its kinds in the kinds' order whatever order
    // discovery found them in, under each kind its resources in discovery order.
    void rowsShowTheProjects()
    {
        auto &app = start({"alpha", "demo"});
        SidebarModel rows(app.projects(), app.time());
        check(&rows);
        // Not looked for yet: nothing found so far.
        QCOMPARE(rowsOf(rows), (entries + QStringList{"alpha", "alpha/note:empty", "demo", "demo/note:empty"}));
        app.start();
        const auto alpha = projectRow(rows, 0);
        const auto demo = projectRow(rows, 1);
        QVERIFY(alpha.data(SidebarModel::DiscoveringRole).toBool());
        QVERIFY(!alpha.data(SidebarModel::DemoRole).toBool());
        QVERIFY(demo.data(SidebarModel::DemoRole).toBool());
        QCOMPARE(demo.data(Qt::AccessibleTextRole).toString(),
            QStringLiteral("Project demo, demo data, looking for resources"));
        QCOMPARE(rows.rowCount(alpha), 0); // nothing, not even "nothing found", while looking

        QSignalSpy busy(&rows, &SidebarModel::busyChanged);
        source->answer(QStringLiteral("alpha"),
            resources(QStringLiteral("alpha"),
                {"bucket/logs", "cloudRun/web", "cloudSQL/orders:mysql", "cloudRun/api", "bucket/backups"}));
        QCOMPARE(rowsOf(rows),
            (entries
                + QStringList{"alpha", "alpha/cloudRun", "alpha/cloudRun/web", "alpha/cloudRun/api", "alpha/cloudSQL",
                    "alpha/cloudSQL/orders", "alpha/bucket", "alpha/bucket/logs", "alpha/bucket/backups", "demo"}));
        QVERIFY(!alpha.data(SidebarModel::DiscoveringRole).toBool());
        QVERIFY(rows.isBusy() && busy.isEmpty()); // the demo still looks
        source->answer(QStringLiteral("demo"), {});
        QVERIFY(!rows.isBusy());
        QCOMPARE(busy.size(), 1);

        const auto run = rows.index(0, 0, alpha);
        QCOMPARE(run.data().toString(), QStringLiteral("Cloud Run"));
        QCOMPARE(run.data(Qt::AccessibleTextRole).toString(), QStringLiteral("Cloud Run, 2 resources"));
        QCOMPARE(run.data(SidebarModel::ResourceKindRole).toString(), QStringLiteral("cloudRun"));
        const auto orders = rows.index(0, 0, rows.index(1, 0, alpha));
        QCOMPARE(orders.data().toString(), QStringLiteral("orders"));
        QCOMPARE(orders.data(SidebarModel::DetailRole).toString(), QStringLiteral("MySQL"));
        QCOMPARE(orders.data(Qt::AccessibleTextRole).toString(), QStringLiteral("Cloud SQL database orders in alpha"));
        QCOMPARE(orders.data(SidebarModel::ProjectIDRole).toString(), QStringLiteral("alpha"));
        QVERIFY(!rows.index(0, 0, run).data(SidebarModel::DetailRole).isValid());
        // Rows that show a page can be selected: projects (their overview) and resources; kinds and
        // notes cannot.
        for (const auto &row : {orders, alpha, demo})
            QVERIFY(row.flags() & Qt::ItemIsSelectable);
        for (const auto &row : {run, rows.index(0, 0, demo)})
            QVERIFY(!(row.flags() & Qt::ItemIsSelectable));
    }

    // A discovery of one project arriving changes that project's rows and nothing else, in the
    // finest steps that say it; rows of resources found again stay the very same rows.
    void arrivalChangesOnlyItsProject_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QStringList>("said");
        QTest::newRow("the same again") << QStringList{"cloudRun/a", "cloudRun/b"}
                                        << QStringList{"cloudRun/a", "cloudRun/b"} << QStringList{"~beta", "~beta"};
        QTest::newRow("one more at the end") << QStringList{"cloudRun/a"} << QStringList{"cloudRun/a", "cloudRun/b"}
                                             << QStringList{"~beta", "+beta/cloudRun[1,1]", "~beta/cloudRun", "~beta"};
        QTest::newRow("one fewer in the middle")
            << QStringList{"cloudRun/a", "cloudRun/b", "cloudRun/c"} << QStringList{"cloudRun/a", "cloudRun/c"}
            << QStringList{"~beta", "-beta/cloudRun[1,1]", "~beta/cloudRun", "~beta"};
        QTest::newRow("one renamed") << QStringList{"cloudRun/a", "cloudRun/b"}
                                     << QStringList{"cloudRun/a", "cloudRun/x"}
                                     << QStringList{"~beta", "-beta/cloudRun[1,1]", "+beta/cloudRun[1,1]", "~beta"};
        QTest::newRow("a new kind between")
            << QStringList{"cloudRun/a", "bucket/x"} << QStringList{"cloudRun/a", "cloudSQL/d", "bucket/x"}
            << QStringList{"~beta", "+beta[1,1]", "~beta"};
        QTest::newRow("two new kinds at once")
            << QStringList{"bucket/x"} << QStringList{"cloudSQL/d", "loadBalancer/lb", "bucket/x"}
            << QStringList{"~beta", "+beta[0,1]", "~beta"};
        QTest::newRow("a kind gone") << QStringList{"cloudRun/a", "cloudSQL/d", "bucket/x"}
                                     << QStringList{"cloudRun/a", "bucket/x"}
                                     << QStringList{"~beta", "-beta[1,1]", "~beta"};
        QTest::newRow("kinds found in another order")
            << QStringList{"bucket/x", "cloudRun/a"} << QStringList{"cloudRun/a", "bucket/x"}
            << QStringList{"~beta", "~beta"};
        QTest::newRow("an engine learned") << QStringList{"cloudSQL/d"} << QStringList{"cloudSQL/d:postgresql"}
                                           << QStringList{"~beta", "~beta/cloudSQL/d", "~beta"};
        QTest::newRow("found at last") << QStringList{} << QStringList{"cloudRun/a"}
                                       << QStringList{"~beta", "-beta[0,0]", "+beta[0,0]", "~beta"};
        QTest::newRow("nothing found any more")
            << QStringList{"cloudRun/a"} << QStringList{} << QStringList{"~beta", "-beta[0,0]", "~beta", "+beta[0,0]"};
    }

    void arrivalChangesOnlyItsProject()
    {
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        QFETCH(QStringList, said);
        auto &app = start({"alpha", "beta", "gamma"});
        SidebarModel rows(app.projects(), app.time());
        check(&rows);
        app.start();
        for (const auto *id : {"alpha", "gamma"})
            source->answer(QString::fromLatin1(id), resources(QString::fromLatin1(id), {"cloudRun/a", "bucket/x"}));
        source->answer(QStringLiteral("beta"), resources(QStringLiteral("beta"), before));
        const auto held = resourceRows(rows);
        const QStringList others = rowsOf(rows, projectRow(rows, 0)) + rowsOf(rows, projectRow(rows, 2));

        Recorder recorder(&rows);
        app.projects()->rediscover(QStringLiteral("beta"));
        source->answer(QStringLiteral("beta"), resources(QStringLiteral("beta"), after));
        QCOMPARE(recorder.said, said);
        QCOMPARE(rowsOf(rows, projectRow(rows, 0)) + rowsOf(rows, projectRow(rows, 2)), others);
        const auto now = resourceRows(rows);
        for (auto row = held.cbegin(); row != held.cend(); ++row) {
            if (now.contains(row.key())) {
                QVERIFY2(row.value() == now.value(row.key()), qPrintable(row.key()));
            } else {
                QVERIFY2(!row.value().isValid(), qPrintable(row.key()));
            }
        }
    }

    // Notes come and go with the project's state: nothing found (never while looking), the
    // discovery's failure, and the billing note for a day after Google refused to bill the project.
    void notesFollowTheState()
    {
        Workspace workspace;
        ProjectEntry entry(QStringLiteral("alpha"), account);
        entry.billingFellBackAt = f->now.addSecs(-23 * 3600);
        workspace.projects.append(entry);
        WorkspaceStore::save(workspace, f->workspacePath());
        auto env = f->environment();
        env.sourceFor = [held = source](const ProjectEntry &) { return held; };
        model = std::make_unique<AppModel>(env);
        SidebarModel rows(model->projects(), model->time());
        check(&rows);
        const auto alpha = projectRow(rows, 0);
        QVERIFY(alpha.data(SidebarModel::FallenBackRole).toBool());
        QCOMPARE(rowsOf(rows), (entries + QStringList{"alpha", "alpha/note:billing", "alpha/note:empty"}));
        const auto billing = rows.index(0, 0, alpha);
        QCOMPARE(billing.data(SidebarModel::RowKindRole).toInt(), int(SidebarModel::BillingNoteRow));
        QCOMPARE(billing.data().toString(), SidebarSection::billingNote);
        QCOMPARE(billing.data(Qt::ToolTipRole).toString(), SidebarSection::billingTooltip);
        QCOMPARE(billing.data(SidebarModel::MaxLinesRole).toInt(), 3);
        QCOMPARE(rows.index(1, 0, alpha).data().toString(), QStringLiteral("No live resources found"));

        Recorder recorder(&rows);
        model->start();
        QCOMPARE(recorder.said, (QStringList{"~alpha", "-alpha[1,1]"}));
        recorder.said.clear();
        source->answer(QStringLiteral("alpha"), {}, QStringLiteral("Google answered 403: Permission denied"));
        QCOMPARE(recorder.said, (QStringList{"+alpha[1,1]", "~alpha"}));
        const auto error = rows.index(1, 0, alpha);
        QCOMPARE(error.data(SidebarModel::RowKindRole).toInt(), int(SidebarModel::ErrorNoteRow));
        QCOMPARE(error.data().toString(), QStringLiteral("Google answered 403: Permission denied"));
        QCOMPARE(error.data(Qt::ToolTipRole).toString(), error.data().toString());
        QCOMPARE(error.data(SidebarModel::MaxLinesRole).toInt(), 4);

        // Past a day the note goes with the next change of the clock.
        recorder.said.clear();
        f->now = f->now.addSecs(2 * 3600);
        model->time()->setNow(f->now);
        QCOMPARE(recorder.said, (QStringList{"~alpha", "-alpha[0,0]"}));
        QCOMPARE(rowsOf(rows), (entries + QStringList{"alpha", "alpha/note:error"}));
    }

    // The filter keeps projects and their notes, the resources whose name or detail contains
    // the text (ignoring case and the spaces around it) and the kinds that hold them.
    void filterNarrowsTheRows_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("none") << QString()
                              << QStringList{"alpha", "alpha/cloudRun", "alpha/cloudRun/checkout",
                                     "alpha/cloudRun/images", "alpha/cloudSQL", "alpha/cloudSQL/orders", "alpha/bucket",
                                     "alpha/bucket/images", "beta", "beta/note:empty"};
        QTest::newRow("spaces only") << QStringLiteral("   ")
                                     << QStringList{"alpha", "alpha/cloudRun", "alpha/cloudRun/checkout",
                                            "alpha/cloudRun/images", "alpha/cloudSQL", "alpha/cloudSQL/orders",
                                            "alpha/bucket", "alpha/bucket/images", "beta", "beta/note:empty"};
        QTest::newRow("in two kinds") << QStringLiteral("images")
                                      << QStringList{"alpha", "alpha/cloudRun", "alpha/cloudRun/images", "alpha/bucket",
                                             "alpha/bucket/images", "beta", "beta/note:empty"};
        QTest::newRow("any case, spaces around")
            << QStringLiteral(" CheckOut ")
            << QStringList{"alpha", "alpha/cloudRun", "alpha/cloudRun/checkout", "beta", "beta/note:empty"};
        QTest::newRow("the engine") << QStringLiteral(
            "postgres") << QStringList{"alpha", "alpha/cloudSQL", "alpha/cloudSQL/orders", "beta", "beta/note:empty"};
        QTest::newRow("nothing") << QStringLiteral("zzz") << QStringList{"alpha", "beta", "beta/note:empty"};
    }

    void filterNarrowsTheRows()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, shown);
        auto &app = start({"alpha", "beta"});
        SidebarModel rows(app.projects(), app.time());
        SidebarFilter filter(&rows);
        check(&filter);
        app.start();
        source->answer(QStringLiteral("alpha"),
            resources(QStringLiteral("alpha"),
                {"cloudRun/checkout", "cloudRun/images", "cloudSQL/orders:postgresql", "bucket/images"}));
        source->answer(QStringLiteral("beta"), {});
        filter.setText(text);
        QCOMPARE(filter.isFiltering(), !text.trimmed().isEmpty());
        QCOMPARE(rowsOf(filter), entries + shown);
        // Back to everything.
        filter.setText(QString());
        QCOMPARE(rowsOf(filter), rowsOf(rows));
    }

    // While a filter is on, what arrives is filtered too: a match in a kind the project did not
    // have shows with its kind; anything else stays out.
    void filterAppliesToArrivals()
    {
        auto &app = start({"alpha"});
        SidebarModel rows(app.projects(), app.time());
        SidebarFilter filter(&rows);
        check(&filter);
        app.start();
        source->answer(QStringLiteral("alpha"), resources(QStringLiteral("alpha"), {"cloudRun/web"}));
        filter.setText(QStringLiteral("db"));
        QCOMPARE(rowsOf(filter), (entries + QStringList{"alpha"}));
        QCOMPARE(filter.firstResource(), QModelIndex());
        app.projects()->rediscover(QStringLiteral("alpha"));
        source->answer(QStringLiteral("alpha"),
            resources(QStringLiteral("alpha"), {"cloudRun/web", "cloudRun/db-proxy", "cloudSQL/db", "bucket/logs"}));
        QCOMPARE(rowsOf(filter),
            (entries
                + QStringList{
                    "alpha", "alpha/cloudRun", "alpha/cloudRun/db-proxy", "alpha/cloudSQL", "alpha/cloudSQL/db"}));
        QCOMPARE(filter.firstResource().data(SidebarModel::ResourceIDRole).toString(),
            QStringLiteral("alpha/cloudRun/db-proxy"));
    }

    // Removing a project takes its row and rows under it, and no other.
    void removingAProject()
    {
        auto &app = start({"alpha", "beta", "gamma"});
        SidebarModel rows(app.projects(), app.time());
        check(&rows);
        app.start();
        for (const auto *id : {"alpha", "beta", "gamma"})
            source->answer(QString::fromLatin1(id), resources(QString::fromLatin1(id), {"cloudRun/a"}));
        app.projects()->setSelection(QStringLiteral("beta/cloudRun/a"));
        QCOMPARE(rows.selectedIndex().data(SidebarModel::ResourceIDRole).toString(), QStringLiteral("beta/cloudRun/a"));
        const QPersistentModelIndex gamma = rows.index(0, 0, rows.index(0, 0, projectRow(rows, 2)));
        Recorder recorder(&rows);
        app.projects()->removeProject(QStringLiteral("beta"));
        QCOMPARE(recorder.said, QStringList{"-top[3,3]"}); // beta, under the two entries
        QCOMPARE(rowsOf(rows),
            (entries
                + QStringList{
                    "alpha", "alpha/cloudRun", "alpha/cloudRun/a", "gamma", "gamma/cloudRun", "gamma/cloudRun/a"}));
        QCOMPARE(gamma.data(SidebarModel::ResourceIDRole).toString(), QStringLiteral("gamma/cloudRun/a"));
        QVERIFY(!rows.selectedIndex().isValid());
        QCOMPARE(rows.indexOfProject(QStringLiteral("beta")), QModelIndex());
    }

    // Projects listed in another order move with everything under them.
    void reorderedProjectsMove()
    {
        auto &app = start({"alpha", "beta"});
        SidebarModel rows(app.projects(), app.time());
        check(&rows);
        app.start();
        for (const auto *id : {"alpha", "beta"})
            source->answer(QString::fromLatin1(id), resources(QString::fromLatin1(id), {"bucket/x"}));
        const auto held = resourceRows(rows);
        auto workspace = app.projects()->workspace();
        std::swap(workspace.projects[0], workspace.projects[1]);
        Recorder recorder(&rows);
        app.projects()->setWorkspace(workspace);
        QCOMPARE(recorder.said, QStringList{"moved"});
        QCOMPARE(rowsOf(rows),
            (entries + QStringList{"beta", "beta/bucket", "beta/bucket/x", "alpha", "alpha/bucket", "alpha/bucket/x"}));
        QCOMPARE(resourceRows(rows), held);
    }

    // The selection is a resource ID in the projects' model; the rows map it both ways.
    void selectionMapsToTheRow()
    {
        auto &app = start({"my-project", "my-project-2"});
        SidebarModel rows(app.projects(), app.time());
        check(&rows);
        QSignalSpy changed(&rows, &SidebarModel::selectionChanged);
        app.start();
        // Selected before its project's discovery arrives: no row yet, then its row.
        app.projects()->setSelection(QStringLiteral("my-project-2/cloudRun/api"));
        QCOMPARE(changed.size(), 1);
        QVERIFY(!rows.selectedIndex().isValid());
        source->answer(QStringLiteral("my-project"), resources(QStringLiteral("my-project"), {"cloudRun/api"}));
        QVERIFY(!rows.selectedIndex().isValid());
        source->answer(QStringLiteral("my-project-2"),
            resources(QStringLiteral("my-project-2"), {"cloudRun/web", "cloudRun/api"}));
        const auto selected = rows.selectedIndex();
        QCOMPARE(selected.data(SidebarModel::ResourceIDRole).toString(), QStringLiteral("my-project-2/cloudRun/api"));
        QCOMPARE(selected.parent().parent(), projectRow(rows, 1));

        // Choosing a resource row selects it; a kind chooses nothing.
        const auto web = rows.index(0, 0, selected.parent());
        rows.select(web);
        QCOMPARE(app.projects()->selection(), QStringLiteral("my-project-2/cloudRun/web"));
        QCOMPARE(changed.size(), 2);
        QCOMPARE(rows.selectedIndex(), web);
        for (const auto &other : {selected.parent(), QModelIndex()})
            rows.select(other);
        QCOMPARE(app.projects()->selection(), QStringLiteral("my-project-2/cloudRun/web"));
        QCOMPARE(
            rows.indexOfResource(QStringLiteral("my-project/cloudRun/api")).parent().parent(), projectRow(rows, 0));
        for (const auto *unknown :
            {"my-project/cloudRun/web", "my-project/bucket/api", "my-project", "nowhere/cloudRun/api"})
            QCOMPARE(rows.indexOfResource(QString::fromLatin1(unknown)), QModelIndex());
    }

    // Every page has its row: the pages of every project above the projects, a project's header
    // for its overview, "Service health" while the project has any. Its selection text finds the
    // row, and choosing the row writes that text.
    void everyPageHasItsRow_data()
    {
        QTest::addColumn<QString>("selection");
        QTest::addColumn<QString>("row"); // its key; empty when no row shows it
        QTest::newRow("alerts") << "@alerts"
                                << "@alerts";
        QTest::newRow("all projects") << "@all"
                                      << "@all";
        QTest::newRow("a project") << "beta"
                                   << "beta";
        QTest::newRow("its health") << "alpha/health"
                                    << "alpha/health";
        QTest::newRow("a resource") << "alpha/cloudRun/web"
                                    << "alpha/cloudRun/web";
        QTest::newRow("health of a project without any") << "beta/health"
                                                         << "";
        QTest::newRow("a project not added") << "gamma"
                                             << "";
        QTest::newRow("no page") << "@nothing"
                                 << "";
    }

    void everyPageHasItsRow()
    {
        QFETCH(QString, selection);
        QFETCH(QString, row);
        auto &app = start({"alpha", "beta"});
        SidebarModel rows(app.projects(), app.time());
        check(&rows);
        app.start();
        source->answer(QStringLiteral("alpha"), resources(QStringLiteral("alpha"), {"cloudRun/web"}));
        source->answer(QStringLiteral("beta"), resources(QStringLiteral("beta"), {"bucket/x"}));
        rows.setHealth({QStringLiteral("alpha")}, {});
        app.projects()->setSelection(selection);
        const auto selected = rows.selectedIndex();
        QCOMPARE(selected.isValid() ? keyOf(selected) : QString(), row);
        if (!selected.isValid())
            return;
        QVERIFY(selected.flags() & Qt::ItemIsSelectable);
        QCOMPARE(selected.data(SidebarModel::SelectionRole).toString(), selection);
        app.projects()->setSelection(std::nullopt);
        rows.select(selected);
        QCOMPARE(app.projects()->selection(), selection);
    }

    // What the new rows show and say to a screen reader.
    void pageRowsNameThemselves()
    {
        auto &app = start({"alpha"});
        SidebarModel rows(app.projects(), app.time());
        check(&rows);
        const auto alerts = rows.index(0, 0);
        const auto all = rows.index(1, 0);
        QCOMPARE(alerts.data(SidebarModel::RowKindRole).toInt(), int(SidebarModel::AlertsRow));
        QCOMPARE(all.data(SidebarModel::RowKindRole).toInt(), int(SidebarModel::AllProjectsRow));
        QCOMPARE(alerts.data().toString(), QStringLiteral("Alerts"));
        QCOMPARE(all.data().toString(), QStringLiteral("All projects"));
        QCOMPARE(alerts.data(Qt::AccessibleTextRole).toString(), QStringLiteral("Alerts, none open"));
        QCOMPARE(
            all.data(Qt::AccessibleTextRole).toString(), QStringLiteral("All projects, overview of every project"));
        QVERIFY(!alerts.data(SidebarModel::ProjectIDRole).isValid());
        rows.setOpenAlerts(3, {QStringLiteral("alpha")}, {});
        QCOMPARE(alerts.data(SidebarModel::CountRole).toInt(), 3);
        QCOMPARE(alerts.data(Qt::AccessibleTextRole).toString(), QStringLiteral("Alerts, 3 open"));
        rows.setHealth({QStringLiteral("alpha")}, {QStringLiteral("alpha")});
        const auto alpha = projectRow(rows, 0);
        const auto health = rows.indexOfHealth(QStringLiteral("alpha"));
        QCOMPARE(health.data(SidebarModel::RowKindRole).toInt(), int(SidebarModel::HealthRow));
        QCOMPARE(health.data().toString(), QStringLiteral("Service health"));
        QCOMPARE(health.data(Qt::AccessibleTextRole).toString(), QStringLiteral("Service health of alpha"));
        QCOMPARE(health.data(SidebarModel::ProjectIDRole).toString(), QStringLiteral("alpha"));
        QCOMPARE(alpha.data(Qt::AccessibleTextRole).toString(),
            QStringLiteral("Project alpha, open alert, budget burning fast or a failing check"));
        QVERIFY(alpha.data(Qt::ToolTipRole).toString().contains(QStringLiteral("An alert is open")));
    }

    // "Service health" is the project's last row, there exactly while the project has objectives
    // or uptime checks; kinds that come and go before it leave it last, and the selection stays on
    // it.
    void healthRowFollowsTheHealth()
    {
        auto &app = start({"alpha", "beta"});
        SidebarModel rows(app.projects(), app.time());
        check(&rows);
        app.start();
        source->answer(QStringLiteral("alpha"), resources(QStringLiteral("alpha"), {"cloudRun/web"}));
        source->answer(QStringLiteral("beta"), resources(QStringLiteral("beta"), {"bucket/x"}));
        const auto alphaRows = rowsOf(rows, projectRow(rows, 0));

        Recorder recorder(&rows);
        rows.setHealth({QStringLiteral("beta")}, {});
        QCOMPARE(recorder.said, QStringList{"+beta[1,1]"});
        QCOMPARE(rowsOf(rows, projectRow(rows, 1)), (QStringList{"beta/bucket", "beta/bucket/x", "beta/health"}));
        QCOMPARE(rowsOf(rows, projectRow(rows, 0)), alphaRows);
        recorder.said.clear();
        rows.setHealth({QStringLiteral("beta")}, {}); // the same again
        QCOMPARE(recorder.said, QStringList{});

        app.projects()->setSelection(QStringLiteral("beta/health"));
        const QPersistentModelIndex health = rows.selectedIndex();
        QCOMPARE(keyOf(health), QStringLiteral("beta/health"));
        // A kind found before it: inserted above, the health row stays last and selected.
        app.projects()->rediscover(QStringLiteral("beta"));
        source->answer(QStringLiteral("beta"), resources(QStringLiteral("beta"), {"cloudRun/api", "bucket/x"}));
        QCOMPARE(rowsOf(rows, projectRow(rows, 1)),
            (QStringList{"beta/cloudRun", "beta/cloudRun/api", "beta/bucket", "beta/bucket/x", "beta/health"}));
        QCOMPARE(rows.selectedIndex(), QModelIndex(health));
        QCOMPARE(health.row(), 2);

        // Nothing found any more: the note comes before it.
        app.projects()->rediscover(QStringLiteral("beta"));
        source->answer(QStringLiteral("beta"), {});
        QCOMPARE(rowsOf(rows, projectRow(rows, 1)), (QStringList{"beta/note:empty", "beta/health"}));

        // Gone with the health; its selection then shows no row, and does again when it comes back.
        recorder.said.clear();
        rows.setHealth({}, {});
        QCOMPARE(recorder.said, QStringList{"-beta[1,1]"});
        QVERIFY(!rows.selectedIndex().isValid());
        rows.setHealth({QStringLiteral("beta"), QStringLiteral("gamma")}, {});
        QCOMPARE(keyOf(rows.selectedIndex()), QStringLiteral("beta/health"));

        // A project added while it has health shows its row at once.
        app.projects()->addProject(QStringLiteral("gamma-project"), account);
        rows.setHealth({QStringLiteral("beta"), QStringLiteral("gamma-project")}, {});
        QVERIFY(rows.indexOfHealth(QStringLiteral("gamma-project")).isValid());
        auto workspace = app.projects()->workspace();
        std::swap(workspace.projects[0], workspace.projects[2]);
        app.projects()->setWorkspace(workspace); // moved with the project
        QVERIFY(rows.indexOfHealth(QStringLiteral("gamma-project")).isValid());
        QCOMPARE(rows.indexOfHealth(QStringLiteral("gamma-project")).parent(), projectRow(rows, 0));
    }

    // The marks change the rows they mark and no other: the alerts' count on its entry, the
    // projects' and resources' marks on theirs.
    void marksChangeOnlyTheirRows()
    {
        auto &app = start({"alpha", "beta"});
        SidebarModel rows(app.projects(), app.time());
        check(&rows);
        app.start();
        source->answer(QStringLiteral("alpha"), resources(QStringLiteral("alpha"), {"cloudRun/web", "cloudRun/api"}));
        source->answer(QStringLiteral("beta"), resources(QStringLiteral("beta"), {"bucket/x"}));
        const auto web = rows.indexOfResource(QStringLiteral("alpha/cloudRun/web"));
        const auto api = rows.indexOfResource(QStringLiteral("alpha/cloudRun/api"));
        const auto alpha = projectRow(rows, 0);
        const auto beta = projectRow(rows, 1);
        Recorder recorder(&rows);
        const auto said = [&] {
            auto lines = std::exchange(recorder.said, {});
            lines.sort();
            return lines;
        };

        rows.setOpenAlerts(1, {QStringLiteral("alpha")}, {QStringLiteral("alpha/cloudRun/web")});
        QCOMPARE(said(), (QStringList{"~@alerts", "~alpha", "~alpha/cloudRun/web"}));
        QVERIFY(alpha.data(SidebarModel::OpenAlertRole).toBool());
        QVERIFY(web.data(SidebarModel::OpenAlertRole).toBool());
        QVERIFY(!api.data(SidebarModel::OpenAlertRole).toBool());
        QVERIFY(!beta.data(SidebarModel::OpenAlertRole).toBool());
        QCOMPARE(
            web.data(Qt::AccessibleTextRole).toString(), QStringLiteral("Cloud Run service web in alpha, open alert"));
        QCOMPARE(api.data(Qt::AccessibleTextRole).toString(), QStringLiteral("Cloud Run service api in alpha"));
        QCOMPARE(web.data(Qt::ToolTipRole).toString(), QStringLiteral("web\nAn alert is open on it"));

        rows.setOpenAlerts(1, {QStringLiteral("alpha")}, {QStringLiteral("alpha/cloudRun/web")});
        QCOMPARE(said(), QStringList{}); // the same again

        // Another alert elsewhere: the count and the newly marked rows.
        rows.setOpenAlerts(2, {QStringLiteral("alpha"), QStringLiteral("beta")},
            {QStringLiteral("alpha/cloudRun/web"), QStringLiteral("beta/bucket/x")});
        QCOMPARE(said(), (QStringList{"~@alerts", "~beta", "~beta/bucket/x"}));

        // The health mark on a project alone.
        rows.setHealth({}, {QStringLiteral("beta")});
        QCOMPARE(said(), QStringList{"~beta"});
        QVERIFY(beta.data(SidebarModel::HealthAttentionRole).toBool());
        QVERIFY(!alpha.data(SidebarModel::HealthAttentionRole).toBool());
        QCOMPARE(beta.data(Qt::AccessibleTextRole).toString(),
            QStringLiteral("Project beta, open alert, budget burning fast or a failing check"));

        // One alert closes: the rows it marked, and the count.
        rows.setOpenAlerts(1, {QStringLiteral("beta")}, {QStringLiteral("beta/bucket/x")});
        QCOMPARE(said(), (QStringList{"~@alerts", "~alpha", "~alpha/cloudRun/web"}));
        QCOMPARE(alpha.data(Qt::AccessibleTextRole).toString(), QStringLiteral("Project alpha"));

        // A mark on a resource not listed yet shows once discovery lists it.
        rows.setOpenAlerts(2, {QStringLiteral("beta"), QStringLiteral("alpha")},
            {QStringLiteral("beta/bucket/x"), QStringLiteral("alpha/cloudSQL/orders")});
        QCOMPARE(said(), (QStringList{"~@alerts", "~alpha"}));
        app.projects()->rediscover(QStringLiteral("alpha"));
        source->answer(QStringLiteral("alpha"),
            resources(QStringLiteral("alpha"), {"cloudRun/web", "cloudRun/api", "cloudSQL/orders"}));
        QVERIFY(
            rows.indexOfResource(QStringLiteral("alpha/cloudSQL/orders")).data(SidebarModel::OpenAlertRole).toBool());
    }

    // Filtering keeps the pages of every project; a project's service health shows when its name
    // matches, as a resource's would.
    void filterKeepsThePages_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("a resource") << "web" << QStringList{"alpha", "alpha/cloudRun", "alpha/cloudRun/web", "beta"};
        QTest::newRow("the health") << "HEALTH" << QStringList{"alpha", "alpha/health", "beta"};
    }

    void filterKeepsThePages()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, shown);
        auto &app = start({"alpha", "beta"});
        SidebarModel rows(app.projects(), app.time());
        SidebarFilter filter(&rows);
        check(&filter);
        app.start();
        source->answer(QStringLiteral("alpha"), resources(QStringLiteral("alpha"), {"cloudRun/web"}));
        source->answer(QStringLiteral("beta"), resources(QStringLiteral("beta"), {"bucket/x"}));
        rows.setHealth({QStringLiteral("alpha")}, {});
        filter.setText(text);
        QCOMPARE(rowsOf(filter), entries + shown);
        filter.setText(QString());
        QCOMPARE(rowsOf(filter), rowsOf(rows));
    }
};

QTEST_GUILESS_MAIN(TestSidebarModel)
#include "tst_sidebarmodel.moc"
