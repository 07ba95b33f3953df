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
        QCOMPARE(rowsOf(rows), (QStringList{"alpha", "alpha/note:empty", "demo", "demo/note:empty"}));
        app.start();
        const auto alpha = rows.index(0, 0);
        const auto demo = rows.index(1, 0);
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
            (QStringList{"alpha", "alpha/cloudRun", "alpha/cloudRun/web", "alpha/cloudRun/api", "alpha/cloudSQL",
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
        // Only resources can be selected.
        QVERIFY(orders.flags() & Qt::ItemIsSelectable);
        for (const auto &row : {alpha, run, demo, rows.index(0, 0, demo)})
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
        const QStringList others = rowsOf(rows, rows.index(0, 0)) + rowsOf(rows, rows.index(2, 0));

        Recorder recorder(&rows);
        app.projects()->rediscover(QStringLiteral("beta"));
        source->answer(QStringLiteral("beta"), resources(QStringLiteral("beta"), after));
        QCOMPARE(recorder.said, said);
        QCOMPARE(rowsOf(rows, rows.index(0, 0)) + rowsOf(rows, rows.index(2, 0)), others);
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
        const auto alpha = rows.index(0, 0);
        QVERIFY(alpha.data(SidebarModel::FallenBackRole).toBool());
        QCOMPARE(rowsOf(rows), (QStringList{"alpha", "alpha/note:billing", "alpha/note:empty"}));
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
        QCOMPARE(rowsOf(rows), (QStringList{"alpha", "alpha/note:error"}));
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
        QCOMPARE(rowsOf(filter), shown);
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
        QCOMPARE(rowsOf(filter), QStringList{"alpha"});
        QCOMPARE(filter.firstResource(), QModelIndex());
        app.projects()->rediscover(QStringLiteral("alpha"));
        source->answer(QStringLiteral("alpha"),
            resources(QStringLiteral("alpha"), {"cloudRun/web", "cloudRun/db-proxy", "cloudSQL/db", "bucket/logs"}));
        QCOMPARE(rowsOf(filter),
            (QStringList{"alpha", "alpha/cloudRun", "alpha/cloudRun/db-proxy", "alpha/cloudSQL", "alpha/cloudSQL/db"}));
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
        const QPersistentModelIndex gamma = rows.index(0, 0, rows.index(0, 0, rows.index(2, 0)));
        Recorder recorder(&rows);
        app.projects()->removeProject(QStringLiteral("beta"));
        QCOMPARE(recorder.said, QStringList{"-top[1,1]"});
        QCOMPARE(rowsOf(rows),
            (QStringList{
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
            (QStringList{"beta", "beta/bucket", "beta/bucket/x", "alpha", "alpha/bucket", "alpha/bucket/x"}));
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
        QCOMPARE(selected.parent().parent(), rows.index(1, 0));

        // Choosing a resource row selects it; other rows choose nothing.
        const auto web = rows.index(0, 0, selected.parent());
        rows.select(web);
        QCOMPARE(app.projects()->selection(), QStringLiteral("my-project-2/cloudRun/web"));
        QCOMPARE(changed.size(), 2);
        QCOMPARE(rows.selectedIndex(), web);
        for (const auto &other : {rows.index(1, 0), selected.parent()})
            rows.select(other);
        QCOMPARE(app.projects()->selection(), QStringLiteral("my-project-2/cloudRun/web"));
        QCOMPARE(rows.indexOfResource(QStringLiteral("my-project/cloudRun/api")).parent().parent(), rows.index(0, 0));
        for (const auto *unknown :
            {"my-project/cloudRun/web", "my-project/bucket/api", "my-project", "nowhere/cloudRun/api"})
            QCOMPARE(rows.indexOfResource(QString::fromLatin1(unknown)), QModelIndex());
    }
};

QTEST_GUILESS_MAIN(TestSidebarModel)
#include "tst_sidebarmodel.moc"
