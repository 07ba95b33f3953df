// The overview's model without any view: rows as kinds answer (checked by
// QAbstractItemModelTester and through the signals themselves), errors on their kind's heading,
// the slide, the unusual rule with alerts and the user's threshold, the filter and sorting, the
// cost in requests, cancellation, and the rows as CSV and JSON.
#include "AwaitTask.h"
#include "TempFolder.h"
#include "export/OverviewExport.h"
#include "overview/Headline.h"
#include "overview/OverviewFilter.h"
#include "overview/OverviewModel.h"
#include "overview/OverviewTable.h"
#include "overview/OverviewTexts.h"
#include "sources/DemoGroupedSeries.h"
#include "sources/DemoSource.h"
#include "sources/MonitoringError.h"
#include "templates/Templates.h"
#include "values/Comparison.h"
#include "values/WindowPreset.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

using namespace nbr;
using namespace nbr::test;

namespace {

// A Wednesday afternoon: the demo's incident is at its height (it began 35 minutes before the
// launch, which is now); the day before at this time was calm.
const QDateTime now(QDate(2025, 3, 12), QTime(14, 0, 30), Qt::UTC);
// (Spelled out: a global made from the library's own constant could be made before that one.)
const QString demo = QStringLiteral("demo-shop-prod");

ResourceKind kindOfRequest(const ListRequest &request)
{
    const QString filter = request.value(u"filter");
    for (const auto kind : allCases<ResourceKind>()) {
        const QString type = Headlines::of(kind).constFirst().series.query.resourceType;
        if (filter.contains(QStringLiteral("resource.type = \"") + type + u'"'))
            return kind;
    }
    qFatal("a request for no kind");
}

// The demo's grouped answers, each kind of each project held back until the test lets it through
// ("project/kind"), or failing with Google's 403 when told to.
class HeldDemo : public MetricsSource
{
public:
    explicit HeldDemo(std::shared_ptr<DemoSource> generator)
        : m_demo(std::move(generator))
    {
    }
    QCoro::Task<QList<Resource>> discover(QString, CancelToken) override { co_return {}; }
    QCoro::Task<QList<Series>> fetch(
        PanelTemplate, Resource, TimeWindow, CancelToken, std::shared_ptr<FetchNotes>) override
    {
        co_return {};
    }
    QCoro::Task<QList<QJsonObject>> list(QString project, ListRequest request, CancelToken cancel) override
    {
        const auto keepAlive = shared_from_this();
        const QString gate = project + u'/' + rawValue(kindOfRequest(request));
        requests.append(gate);
        try {
            while (held.contains(gate) || held.contains(project))
                co_await sleepFor(std::chrono::milliseconds(2), cancel);
        } catch (const CancelledError &) {
            ++cancelled;
            throw;
        }
        if (failures.contains(gate))
            throw MonitoringError::api(403, failures.value(gate));
        co_return DemoGroupedSeries::answer(*m_demo, project, request);
    }

    QSet<QString> held;
    QHash<QString, QString> failures;
    QStringList requests;
    int cancelled = 0;

private:
    std::shared_ptr<DemoSource> m_demo;
};

// What a model says about its rows: "+first..last" inserted, "-first..last" removed, "~" data
// changed, and any reset or layout change by name.
struct Recorder {
    QStringList said;
    explicit Recorder(QAbstractItemModel *model)
    {
        QObject::connect(
            model, &QAbstractItemModel::rowsInserted, model, [this](const QModelIndex &, int first, int last) {
                said << QStringLiteral("+%1..%2").arg(first).arg(last);
            });
        QObject::connect(
            model, &QAbstractItemModel::rowsRemoved, model, [this](const QModelIndex &, int first, int last) {
                said << QStringLiteral("-%1..%2").arg(first).arg(last);
            });
        QObject::connect(model, &QAbstractItemModel::dataChanged, model, [this] { said << QStringLiteral("~"); });
        QObject::connect(model, &QAbstractItemModel::modelReset, model, [this] { said << QStringLiteral("reset"); });
    }
    bool onlyDataChanged() const
    {
        return std::all_of(said.cbegin(), said.cend(), [](const QString &line) { return line == u"~"; });
    }
};

QList<Resource> syntheticServices(const QString &project, int count)
{
    QList<Resource> services;
    for (int i = 0; i < count; ++i)
        services.append(Resource(ResourceKind::cloudRun, project, QStringLiteral("svc-%1").arg(i)));
    return services;
}

QString cell(const QAbstractItemModel &rows, const QModelIndex &at, int column, int role = Qt::DisplayRole)
{
    return rows.index(at.row(), column).data(role).toString();
}

// The keys of the rows as a view shows them, top to bottom.
QStringList keysOf(const QAbstractItemModel &rows)
{
    QStringList keys;
    for (int row = 0; row < rows.rowCount(); ++row)
        keys.append(rows.index(row, 0).data(OverviewTable::KeyRole).toString());
    return keys;
}

} // namespace

class TestOverviewModel : public QObject
{
    Q_OBJECT

    std::shared_ptr<DemoSource> m_demo;
    std::shared_ptr<HeldDemo> m_source;
    std::unique_ptr<OverviewModel> m_model;

    OverviewModel &makeModel(std::shared_ptr<QSettings> settings = {})
    {
        m_model = std::make_unique<OverviewModel>(
            Clock([] { return now; }), [this](const QString &) { return m_source; }, std::move(settings));
        new QAbstractItemModelTester(
            m_model->table(), QAbstractItemModelTester::FailureReportingMode::QtTest, m_model.get());
        new QAbstractItemModelTester(
            m_model->filter(), QAbstractItemModelTester::FailureReportingMode::QtTest, m_model.get());
        return *m_model;
    }

    // The demo project with its catalogue, over the six hours before now, reading.
    OverviewModel &demoOverview(const QList<Resource> &resources = DemoSource::resources(demo))
    {
        auto &model = makeModel();
        model.setProjects({demo});
        model.setResources(demo, resources);
        model.setWindow(window(WindowPreset::hours6, now));
        model.setActive(true);
        return model;
    }

    void waitUntilSettled() { QTRY_VERIFY(!m_model->isLoading()); }

    // The row of the resource of that name (in the demo project, whatever its kind).
    QModelIndex resourceRow(const QString &name) const
    {
        const auto &rows = *m_model->table();
        for (int row = 0; row < rows.rowCount(); ++row) {
            if (!rows.rowAt(row).isGroup() && rows.rowAt(row).resource.name == name)
                return rows.index(row, 0);
        }
        return {};
    }

private Q_SLOTS:
    void init()
    {
        const DemoDelays noDelays{std::chrono::milliseconds(0), std::chrono::milliseconds(0)};
        m_demo = std::make_shared<DemoSource>(
            now, QTimeZone(QByteArrayLiteral("UTC")), [] { return now; }, noDelays);
        m_source = std::make_shared<HeldDemo>(m_demo);
    }

    void cleanup()
    {
        m_model.reset();
        m_source.reset();
        m_demo.reset();
    }

    // Every resource has its row at once, "—" until its kind answers; each kind's answer fills
    // its own rows in place and touches nobody else's.
    void rowsFillAsKindsAnswer()
    {
        for (const auto kind : allCases<ResourceKind>())
            m_source->held.insert(demo + u'/' + rawValue(kind));
        auto &model = demoOverview();
        auto &rows = *model.table();
        QCOMPARE(rows.rowCount(), 6 + 12);
        QVERIFY(model.isLoading());
        const auto checkout = resourceRow(QStringLiteral("checkout-api"));
        const auto orders = resourceRow(QStringLiteral("orders-db"));
        QCOMPARE(cell(rows, checkout, OverviewTable::NowColumn), QStringLiteral("—"));
        QVERIFY(rows.indexOfGroup(demo, ResourceKind::cloudRun).data(OverviewTable::LoadingRole).toBool());
        QCOMPARE(rows.indexOfGroup(demo, ResourceKind::cloudRun).data(Qt::AccessibleTextRole).toString(),
            QStringLiteral("Cloud Run, 3 resources, loading"));
        QCOMPARE(checkout.data(Qt::AccessibleTextRole).toString(),
            QStringLiteral("checkout-api, Requests: no value yet., 5xx: no value yet."));

        Recorder said(&rows);
        QSignalSpy answered(&model, &OverviewModel::kindAnswered);
        m_source->held.remove(demo + QStringLiteral("/cloudRun"));
        QVERIFY(answered.wait());
        QCOMPARE(answered.constFirst().at(1).value<ResourceKind>(), ResourceKind::cloudRun);
        QVERIFY(said.onlyDataChanged());
        QVERIFY(!said.said.isEmpty());
        QVERIFY(cell(rows, checkout, OverviewTable::NowColumn).endsWith(QStringLiteral("/s")));
        QVERIFY(cell(rows, checkout, OverviewTable::SecondColumn).endsWith(QStringLiteral("/s")));
        QVERIFY(!rows.index(checkout.row(), OverviewTable::TrendColumn)
                     .data(OverviewTable::SparklineRole)
                     .value<QList<QPointF>>()
                     .isEmpty());
        QVERIFY(!rows.indexOfGroup(demo, ResourceKind::cloudRun).data(OverviewTable::LoadingRole).toBool());
        QCOMPARE(cell(rows, orders, OverviewTable::NowColumn), QStringLiteral("—"));
        QVERIFY(rows.indexOfGroup(demo, ResourceKind::cloudSQL).data(OverviewTable::LoadingRole).toBool());
        QVERIFY(model.isLoading());

        QSignalSpy settled(&model, &OverviewModel::settled);
        m_source->held.clear();
        QVERIFY(settled.wait());
        QVERIFY(!model.isLoading());
        QVERIFY(cell(rows, orders, OverviewTable::NowColumn).endsWith(u'%'));
        QCOMPARE(rows.rowCount(), 18);
    }

    // The row's numbers are the demo card's numbers: the latest point of the first panel's first
    // series, and that series at the same time the day before.
    void valuesAreTheCardsValues()
    {
        auto &model = demoOverview();
        waitUntilSettled();
        const auto &rows = *model.table();
        const auto resource = DemoSource::resources(demo).constFirst();
        const auto panel = *Templates::panel(QStringLiteral("run.requests"), resource);
        const auto window = nbr::window(WindowPreset::hours6, now);
        const auto latest = *m_demo->series(panel, resource, window).constFirst().latest();
        const auto before = m_demo->series(panel, resource, pastWindow(window, Comparison::dayBefore)).constFirst();
        const auto at = resourceRow(resource.name);
        QCOMPARE(cell(rows, at, OverviewTable::NowColumn), format(MetricUnit::perSecond, latest.value));
        QCOMPARE(cell(rows, at, OverviewTable::DayBeforeColumn), format(MetricUnit::perSecond, before.latest()->value));
        QVERIFY(qFuzzyCompare(
            rows.index(at.row(), OverviewTable::NowColumn).data(OverviewTable::ValueRole).toDouble(), latest.value));
    }

    void failedKindShowsItsErrorOnItsGroup()
    {
        m_source->failures.insert(demo + QStringLiteral("/bucket"), QStringLiteral("Permission denied."));
        auto &model = demoOverview();
        waitUntilSettled();
        const auto &rows = *model.table();
        const auto group = rows.indexOfGroup(demo, ResourceKind::bucket);
        const QString text = QStringLiteral("Google answered 403: Permission denied.");
        QCOMPARE(cell(rows, group, OverviewTable::StatusColumn), text);
        QCOMPARE(group.data(OverviewTable::ErrorRole).toString(), text);
        QCOMPARE(
            cell(rows, resourceRow(QStringLiteral("shop-backups")), OverviewTable::NowColumn), QStringLiteral("—"));
        // The other kinds are not held back by it.
        QVERIFY(rows.indexOfGroup(demo, ResourceKind::api).data(OverviewTable::ErrorRole).isNull());
        QVERIFY(cell(rows, resourceRow(QStringLiteral("pubsub.googleapis.com")), OverviewTable::NowColumn) != u"—");

        // Ungrouped, the failing kind's heading stays (first), the other headings go.
        auto &view = *model.filter();
        view.setGrouped(false);
        QCOMPARE(view.index(0, 0).data(OverviewTable::KeyRole).toString(), demo + QStringLiteral("/bucket"));
        QCOMPARE(view.rowCount(), 12 + 1);

        // The next read that works clears it.
        m_source->failures.clear();
        model.reload();
        waitUntilSettled();
        QVERIFY(group.data(OverviewTable::ErrorRole).isNull());
        QVERIFY(cell(rows, resourceRow(QStringLiteral("shop-backups")), OverviewTable::NowColumn) != u"—");
    }

    // A discovered resource the answer does not name has no value (not 0), unless its metric's
    // silence means zero (server errors); a series of a resource nobody discovered has no row.
    void missingShowsNoValueAndUndiscoveredIsIgnored()
    {
        auto resources = DemoSource::resources(demo);
        resources.removeIf([](const Resource &r) { return r.name == u"web-frontend"; });
        resources.append(Resource(ResourceKind::cloudRun, demo, QStringLiteral("ghost")));
        auto &model = demoOverview(resources);
        waitUntilSettled();
        const auto &rows = *model.table();
        QVERIFY(!resourceRow(QStringLiteral("web-frontend")).isValid());
        QCOMPARE(rows.rowsOfGroup(demo, ResourceKind::cloudRun).size(), 3);
        const auto ghost = resourceRow(QStringLiteral("ghost"));
        QCOMPARE(cell(rows, ghost, OverviewTable::NowColumn), QStringLiteral("—"));
        QCOMPARE(cell(rows, ghost, OverviewTable::DayBeforeColumn), QStringLiteral("—"));
        QCOMPARE(cell(rows, ghost, OverviewTable::ChangeColumn), QStringLiteral("—"));
        QVERIFY(rows.index(ghost.row(), OverviewTable::NowColumn).data(OverviewTable::ValueRole).isNull());
        QCOMPARE(cell(rows, ghost, OverviewTable::SecondColumn), QStringLiteral("0/s"));
        QVERIFY(!rows.index(ghost.row(), 0).data(OverviewTable::UnusualRole).toBool());
    }

    // The slide reads every kind again and changes values in place: no row comes or goes, and a
    // view's selection stays on its resource. Each slide costs the same requests.
    void slideChangesValuesNotRows()
    {
        auto &model = demoOverview();
        waitUntilSettled();
        // Cloud Run: requests and errors, now and the day before; every other kind one headline.
        QCOMPARE(m_source->requests.size(), 4 + 5 * 2);
        auto &view = *model.filter();
        const QPersistentModelIndex selected = view.mapFromSource(resourceRow(QStringLiteral("inventory-db")));
        const auto before = cell(*model.table(), resourceRow(QStringLiteral("checkout-api")), OverviewTable::NowColumn);

        Recorder said(model.table());
        Recorder saidInView(&view);
        model.setWindow(nbr::window(WindowPreset::hours6, now.addSecs(300)));
        waitUntilSettled();
        QCOMPARE(m_source->requests.size(), 2 * (4 + 5 * 2));
        QVERIFY(said.onlyDataChanged());
        QVERIFY(!said.said.isEmpty());
        QVERIFY(!saidInView.said.contains(QStringLiteral("reset")));
        QVERIFY(selected.isValid());
        QCOMPARE(
            selected.data(OverviewTable::ResourceIDRole).toString(), demo + QStringLiteral("/cloudSQL/inventory-db"));
        QVERIFY(before != u"—");

        // The same window again asks nothing; Refresh does.
        model.setWindow(nbr::window(WindowPreset::hours6, now.addSecs(300)));
        QCOMPARE(m_source->requests.size(), 2 * 14);
        model.reload();
        waitUntilSettled();
        QCOMPARE(m_source->requests.size(), 3 * 14);
    }

    // A project of 200 services costs what one of 2 does; a second project shows under its own
    // headings.
    void requestsDoNotGrowWithResources()
    {
        auto &model = makeModel();
        model.setProjects({QStringLiteral("small"), QStringLiteral("large")});
        model.setResources(QStringLiteral("small"), syntheticServices(QStringLiteral("small"), 2));
        model.setResources(QStringLiteral("large"), syntheticServices(QStringLiteral("large"), 200));
        model.setWindow(window(WindowPreset::hour1, now));
        model.setActive(true);
        waitUntilSettled();
        QCOMPARE(m_source->requests.count(QStringLiteral("small/cloudRun")), 4);
        QCOMPARE(m_source->requests.count(QStringLiteral("large/cloudRun")), 4);
        QCOMPARE(m_source->requests.size(), 8);
        QCOMPARE(model.table()->rowCount(), 2 + 202);
        QCOMPARE(model.table()->indexOfGroup(QStringLiteral("large"), ResourceKind::cloudRun).data().toString(),
            QStringLiteral("large · Cloud Run"));
        // Nothing read while nothing is shown.
        model.setActive(false);
        model.setWindow(window(WindowPreset::hour1, now.addSecs(30)));
        QTest::qWait(20);
        QCOMPARE(m_source->requests.size(), 8);
    }

    // The incident makes checkout-api's server errors several times yesterday's: unusual, and
    // first among the most unusual, after a resource with an open alert. The user's threshold
    // decides what counts.
    void unusualFirstWithAlertsAndThreshold()
    {
        auto &model = demoOverview();
        waitUntilSettled();
        const auto &rows = *model.table();
        const auto checkout = resourceRow(QStringLiteral("checkout-api"));
        QCOMPARE(cell(rows, checkout, OverviewTable::StatusColumn), QStringLiteral("Unusual rise"));
        QVERIFY(checkout.data(OverviewTable::UnusualRole).toBool());
        QVERIFY(cell(rows, checkout, OverviewTable::StatusColumn, Qt::ToolTipRole).contains(QStringLiteral("5xx: ")));
        QCOMPARE(cell(rows, resourceRow(QStringLiteral("web-frontend")), OverviewTable::StatusColumn), QString());
        QCOMPARE(cell(rows, rows.indexOfGroup(demo, ResourceKind::cloudRun), OverviewTable::StatusColumn),
            QStringLiteral("1 unusual"));

        auto &view = *model.filter();
        view.setGrouped(false);
        view.sortMostUnusualFirst();
        QCOMPARE(
            view.index(0, 0).data(OverviewTable::KeyRole).toString(), demo + QStringLiteral("/cloudRun/checkout-api"));

        Recorder said(model.table());
        model.setOpenAlerts({demo + QStringLiteral("/bucket/shop-backups")});
        QVERIFY(said.onlyDataChanged());
        QCOMPARE(keysOf(view).mid(0, 2),
            (QStringList{
                demo + QStringLiteral("/bucket/shop-backups"), demo + QStringLiteral("/cloudRun/checkout-api")}));
        QCOMPARE(cell(rows, resourceRow(QStringLiteral("shop-backups")), OverviewTable::StatusColumn),
            QStringLiteral("Alert open"));

        QSignalSpy threshold(&model, &OverviewModel::thresholdChanged);
        model.setThresholdPercent(100000);
        QCOMPARE(threshold.size(), 1);
        QCOMPARE(cell(rows, checkout, OverviewTable::StatusColumn), QString());
        QVERIFY(model.explanation().contains(QStringLiteral("100000 %")));
        QCOMPARE(cell(rows, resourceRow(QStringLiteral("shop-backups")), OverviewTable::StatusColumn),
            QStringLiteral("Alert open"));
        model.setOpenAlerts({});
        QCOMPARE(view.index(0, 0).data(OverviewTable::UnusualRole).toBool(), false);
    }

    void thresholdIsKept()
    {
        TempFolder folder;
        auto settings = std::make_shared<QSettings>(folder.path(QStringLiteral("settings.ini")), QSettings::IniFormat);
        makeModel(settings).setThresholdPercent(80);
        QCOMPARE(makeModel(settings).thresholdPercent(), 80.0);
        m_model->setThresholdPercent(-5); // not a threshold
        QCOMPARE(m_model->thresholdPercent(), 80.0);
    }

    // The filter narrows as the sidebar's does: name or detail, ignoring case; a kind's heading
    // stays while one of its resources shows.
    void filterNarrowsAsTheSidebar()
    {
        auto &model = demoOverview();
        auto &view = *model.filter();
        QVERIFY(view.setText(QStringLiteral("  DB ")));
        QCOMPARE(keysOf(view),
            (QStringList{demo + QStringLiteral("/cloudSQL"), demo + QStringLiteral("/cloudSQL/inventory-db"),
                demo + QStringLiteral("/cloudSQL/orders-db")}));
        view.setText(QStringLiteral("postgres"));
        QCOMPARE(keysOf(view),
            (QStringList{demo + QStringLiteral("/cloudSQL"), demo + QStringLiteral("/cloudSQL/orders-db")}));
        view.setText(QStringLiteral("nothing like it"));
        QCOMPARE(view.rowCount(), 0);
        view.setText({});
        QCOMPARE(view.rowCount(), 18);
        view.setProject(QStringLiteral("another"));
        QCOMPARE(view.rowCount(), 0);
    }

    // Sorting by a column sorts within each kind and keeps the kinds in their order, headings
    // first, in both directions; a resource without a value comes last either way.
    void sortingKeepsKindsInOrder()
    {
        auto resources = DemoSource::resources(demo);
        resources.append(Resource(ResourceKind::cloudRun, demo, QStringLiteral("ghost")));
        auto &model = demoOverview(resources);
        waitUntilSettled();
        auto &view = *model.filter();
        const auto cloudRunRows = [&] {
            QList<double> values;
            QStringList keys = keysOf(view);
            const int from = int(keys.indexOf(demo + QStringLiteral("/cloudRun")));
            for (int row = from + 1; row < from + 5; ++row)
                values.append(view.index(row, OverviewTable::NowColumn).data(OverviewTable::ValueRole).toDouble());
            return std::pair{keys, values};
        };
        for (const auto order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            view.sort(OverviewTable::NowColumn, order);
            const auto [keys, values] = cloudRunRows();
            QStringList headings;
            for (const auto &key : keys) {
                if (key.count(u'/') == 1)
                    headings.append(key);
            }
            QCOMPARE(headings,
                (QStringList{demo + "/cloudRun", demo + "/cloudSQL", demo + "/loadBalancer", demo + "/instanceGroup",
                    demo + "/bucket", demo + "/api"}));
            QCOMPARE(keys.constFirst(), demo + QStringLiteral("/cloudRun"));
            QCOMPARE(keys.at(4), demo + QStringLiteral("/cloudRun/ghost"));
            QVERIFY(order == Qt::AscendingOrder ? values[0] <= values[1] && values[1] <= values[2]
                                                : values[0] >= values[1] && values[1] >= values[2]);
        }
        view.sort(OverviewTable::NameColumn, Qt::AscendingOrder);
        QCOMPARE(keysOf(view).mid(1, 4),
            (QStringList{demo + "/cloudRun/checkout-api", demo + "/cloudRun/ghost", demo + "/cloudRun/image-resizer",
                demo + "/cloudRun/web-frontend"}));
    }

    // Discovery changes which rows there are: a vanished resource goes, a new one comes valued
    // from its kind's last answer when that named it, a kind that goes takes its heading along.
    void discoveryChangesRows()
    {
        auto resources = DemoSource::resources(demo);
        resources.removeIf([](const Resource &r) { return r.name == u"image-resizer" || r.kind == ResourceKind::api; });
        auto &model = demoOverview(resources);
        waitUntilSettled();
        const int asked = int(m_source->requests.size());
        auto &rows = *model.table();
        QCOMPARE(rows.rowCount(), 5 + 8);
        resources.removeIf([](const Resource &r) { return r.kind == ResourceKind::bucket; });
        resources.append(DemoSource::resources(demo).at(2)); // image-resizer
        model.setResources(demo, resources);
        QCOMPARE(rows.rowCount(), 4 + 7);
        QVERIFY(!rows.indexOfGroup(demo, ResourceKind::bucket).isValid());
        QVERIFY(cell(rows, resourceRow(QStringLiteral("image-resizer")), OverviewTable::NowColumn) != u"—");
        QCOMPARE(m_source->requests.size(), asked); // its kind had answered for it already
    }

    // A project that goes away, or a model that is destroyed, cancels what it was reading; an
    // answer never arrives for rows that are gone.
    void goneProjectsCancelTheirReads()
    {
        m_source->held.insert(QStringLiteral("held"));
        auto &model = makeModel();
        model.setProjects({demo, QStringLiteral("held")});
        model.setResources(demo, DemoSource::resources(demo));
        model.setResources(QStringLiteral("held"), syntheticServices(QStringLiteral("held"), 3));
        model.setWindow(window(WindowPreset::hour1, now));
        model.setActive(true);
        QTRY_COMPARE(model.table()->rowCount(), 18 + 4);
        QTRY_VERIFY(m_source->requests.contains(QStringLiteral("held/cloudRun")));
        const auto demoAnswered = [&] {
            constexpr auto kinds = allCases<ResourceKind>();
            return std::all_of(kinds.cbegin(), kinds.cend(), [&](ResourceKind kind) {
                return model.table()->indexOfGroup(demo, kind).data(OverviewTable::AnsweredRole).toBool();
            });
        };
        QTRY_VERIFY(demoAnswered());
        QCOMPARE(m_source->requests.size(), 14 + 1);
        QVERIFY(model.isLoading());
        model.setProjects({demo});
        QTRY_COMPARE(m_source->cancelled, 1);
        QVERIFY(!model.isLoading());
        QCOMPARE(model.table()->rowCount(), 18);

        m_source->held.insert(demo);
        model.reload();
        QTRY_VERIFY(m_source->requests.size() > 15);
        m_model.reset();
        QTRY_VERIFY(m_source->cancelled > 1);
    }

    // Another range cancels what is on its way for the old one and asks again.
    void anotherRangeCancelsTheOld()
    {
        m_source->held.insert(demo);
        auto &model = demoOverview();
        QTRY_COMPARE(m_source->requests.size(), 6);
        model.setWindow(window(WindowPreset::day1, now));
        QTRY_COMPARE(m_source->cancelled, 6);
        m_source->held.clear();
        waitUntilSettled();
        QCOMPARE(m_source->requests.size(), 6 + 14);
        QCOMPARE(model.window()->alignmentSeconds(), 900);
    }

    void changeTexts_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("dayBefore");
        QTest::addColumn<QString>("text");
        QTest::newRow("doubled") << QVariant(8.0) << QVariant(4.0) << "+100%";
        QTest::newRow("fell") << QVariant(6.0) << QVariant(10.0) << "-40%";
        QTest::newRow("a little, with a decimal") << QVariant(10.25) << QVariant(10.0) << "+2.5%";
        QTest::newRow("unchanged") << QVariant(3.0) << QVariant(3.0) << "+0.0%";
        QTest::newRow("from nothing") << QVariant(2.0) << QVariant(0.0) << "from 0";
        QTest::newRow("nothing either day") << QVariant(0.0) << QVariant(0.0) << "—";
        QTest::newRow("no value the day before") << QVariant(2.0) << QVariant() << "—";
        QTest::newRow("no value now") << QVariant() << QVariant(2.0) << "—";
    }

    void changeTexts()
    {
        QFETCH(QVariant, value);
        QFETCH(QVariant, dayBefore);
        QFETCH(QString, text);
        OverviewCell cell;
        if (value.isValid())
            cell.now = DataPoint{now, value.toDouble()};
        if (dayBefore.isValid())
            cell.dayBefore = dayBefore.toDouble();
        cell.change = Unusual::changePercent(cell.now ? std::optional(cell.now->value) : std::nullopt, cell.dayBefore);
        QCOMPARE(OverviewTexts::change(cell), text);
        QCOMPARE(OverviewTexts::value(MetricUnit::perSecond, cell.now ? std::optional(cell.now->value) : std::nullopt),
            value.isValid() ? format(MetricUnit::perSecond, value.toDouble()) : QStringLiteral("—"));
    }

    // Kinds stand in workspace order: projects moved in the workspace move their kinds, whichever
    // column sorts.
    void projectsInWorkspaceOrder()
    {
        auto &model = makeModel();
        model.setProjects({QStringLiteral("first"), QStringLiteral("second")});
        model.setResources(QStringLiteral("first"), syntheticServices(QStringLiteral("first"), 2));
        model.setResources(QStringLiteral("second"), syntheticServices(QStringLiteral("second"), 2));
        auto &view = *model.filter();
        view.sortMostUnusualFirst();
        QCOMPARE(keysOf(view).at(0), QStringLiteral("first/cloudRun"));
        QCOMPARE(keysOf(view).at(3), QStringLiteral("second/cloudRun"));
        model.setProjects({QStringLiteral("second"), QStringLiteral("first")});
        QCOMPARE(keysOf(view).at(0), QStringLiteral("second/cloudRun"));
        QCOMPARE(keysOf(view).at(3), QStringLiteral("first/cloudRun"));
        model.setProjects({QStringLiteral("first")});
        QCOMPARE(keysOf(view), (QStringList{"first/cloudRun", "first/cloudRun/svc-0", "first/cloudRun/svc-1"}));
        QCOMPARE(model.table()->indexOfGroup(QStringLiteral("first"), ResourceKind::cloudRun).data().toString(),
            QStringLiteral("Cloud Run"));
    }

    // The rows as text: one CSV line per headline of each resource, raw values, empty where there
    // is none; JSON with the same values, the lines and each kind's error.
    void exportsTheRows()
    {
        m_source->failures.insert(demo + QStringLiteral("/api"), QStringLiteral("No access."));
        auto resources = DemoSource::resources(demo);
        resources.append(Resource(ResourceKind::cloudRun, demo, QStringLiteral("ghost, the second")));
        auto &model = demoOverview(resources);
        waitUntilSettled();
        const QString csv = OverviewExport::csv(*model.table());
        const QStringList lines = csv.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(lines.constFirst(),
            QStringLiteral("project,kind,resource,detail,metric,unit,time (UTC),now,day before,change (%),status"));
        // Cloud Run's four services twice (requests, then errors), the rest once each.
        QCOMPARE(lines.size(), 1 + 4 * 2 + 9);
        QVERIFY(lines[1].startsWith(QStringLiteral("demo-shop-prod,cloudRun,checkout-api,,Requests,per second,")));
        QVERIFY(lines[2].startsWith(QStringLiteral("demo-shop-prod,cloudRun,checkout-api,,5xx,per second,")));
        QVERIFY(lines[2].endsWith(QStringLiteral(",Unusual rise")));
        const auto ghost = lines.filter(QStringLiteral("\"ghost, the second\",,Requests"));
        QCOMPARE(ghost.size(), 1);
        QVERIFY(ghost.constFirst().endsWith(QStringLiteral(",Requests,per second,,,,,")));
        QVERIFY(lines.filter(QStringLiteral("orders-db,PostgreSQL,CPU,%,")).size() == 1);

        const QJsonObject json = OverviewExport::json(*model.table(), model.window());
        QCOMPARE(json.value("projects").toArray(), QJsonArray{demo});
        QCOMPARE(json.value("window").toObject().value("alignmentSeconds").toInt(), 300);
        const auto kinds = json.value("kinds").toArray();
        QCOMPARE(kinds.size(), 6);
        QCOMPARE(kinds.at(5).toObject().value("error").toString(), QStringLiteral("Google answered 403: No access."));
        const auto checkout = kinds.at(0).toObject().value("resources").toArray().at(0).toObject();
        QCOMPARE(checkout.value("id").toString(), demo + QStringLiteral("/cloudRun/checkout-api"));
        QCOMPARE(checkout.value("status").toString(), QStringLiteral("Unusual rise"));
        const auto requests = checkout.value("headlines").toArray().at(0).toObject();
        QCOMPARE(requests.value("metric").toString(), QStringLiteral("Requests"));
        QVERIFY(requests.value("now").isDouble());
        QVERIFY(requests.value("dayBefore").isDouble());
        QVERIFY(!requests.value("points").toArray().isEmpty());
        const auto ghostJson = kinds.at(0).toObject().value("resources").toArray().at(3).toObject();
        QCOMPARE(ghostJson.value("name").toString(), QStringLiteral("ghost, the second"));
        QVERIFY(!ghostJson.value("headlines").toArray().at(0).toObject().contains("now"));
    }
};

QTEST_GUILESS_MAIN(TestOverviewModel)
#include "tst_overviewmodel.moc"
