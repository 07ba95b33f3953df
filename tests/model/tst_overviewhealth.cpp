// The overview's service-health lines without any view: what a project's line says from what the
// health model read from the fake Google (nothing set up, a budget burning fast, a check failing
// from one region, Google's refusal, a read still on its way), the lines of every project in the
// workspace's order as projects are read, narrowed and dropped, and the words of the summary.
#include "FakeGoogle.h"
#include "FakeServiceHealth.h"
#include "health/ServiceHealthModel.h"
#include "overview/HealthSummary.h"
#include "overview/OverviewHealthTable.h"
#include "sources/Cancellation.h"
#include "sources/GoogleMonitoringSource.h"

#include <QAbstractItemModelTester>
#include <QNetworkAccessManager>
#include <QTest>

using namespace nbr;
using nbr::test::FakeGoogle;
using nbr::test::FakeServiceHealth;

namespace {

using Numbers = FakeServiceHealth::Numbers;
using Mark = HealthSummary::Mark;
using Tone = OverviewHealthTable::Tone;

const QDateTime start(QDate(2026, 3, 4), QTime(12, 0), Qt::UTC);
const QString refusal = QStringLiteral("Permission monitoring.services.list denied (or it may not exist).");

// Google's source for a project, held back before each request while `held` says so, as a slow
// network would.
class HoldingSource : public MetricsSource
{
public:
    explicit HoldingSource(std::shared_ptr<MetricsSource> inner)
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
        const auto keepAlive = shared_from_this();
        while (held)
            co_await sleepFor(std::chrono::milliseconds(2), cancel);
        co_return co_await m_inner->list(std::move(project), std::move(request), std::move(cancel));
    }

    bool held = false;

private:
    std::shared_ptr<MetricsSource> m_inner;
};

struct Cells {
    QString objectives;
    QString checks;
};

Cells cellsOf(const OverviewHealthTable &lines, int row)
{
    return {lines.index(row, OverviewHealthTable::ObjectivesColumn).data().toString(),
        lines.index(row, OverviewHealthTable::ChecksColumn).data().toString()};
}

QStringList projectsOf(const OverviewHealthTable &lines)
{
    QStringList projects;
    for (int row = 0; row < lines.rowCount(); ++row)
        projects.append(lines.index(row, 0).data(OverviewHealthTable::ProjectIDRole).toString());
    return projects;
}

} // namespace

Q_DECLARE_METATYPE(nbr::HealthSummary)
Q_DECLARE_METATYPE(nbr::HealthSummary::Mark)
Q_DECLARE_METATYPE(nbr::OverviewHealthTable::Tone)

class TestOverviewHealth : public QObject
{
    Q_OBJECT

    QNetworkAccessManager m_network;
    std::unique_ptr<FakeGoogle> m_google;
    std::unique_ptr<FakeServiceHealth> m_fake;
    std::shared_ptr<HoldingSource> m_slow;
    QDateTime m_now;

    // Every project of the fake Google, read through the same source as every card; "slow-prod"
    // through one that can be held back.
    std::unique_ptr<ServiceHealthModel> makeModel()
    {
        auto google = [this]() -> std::shared_ptr<MetricsSource> {
            auto token = []() -> QCoro::Task<QString> { co_return QStringLiteral("ya29.token"); };
            return std::make_shared<GoogleMonitoringSource>(token, std::nullopt, &m_network, m_google->url());
        };
        m_slow = std::make_shared<HoldingSource>(google());
        auto sourceFor = [this, google](const QString &project) -> std::shared_ptr<MetricsSource> {
            return project == u"slow-prod" ? m_slow : google();
        };
        return std::make_unique<ServiceHealthModel>(
            Clock([this] { return m_now; }), sourceFor, ServiceHealthModel::Schedule{std::chrono::hours(1), 6});
    }

    static bool readOnce(const ServiceHealthModel &model, const QStringList &projects)
    {
        return std::all_of(projects.cbegin(), projects.cend(),
            [&model](const QString &p) { return model.isSettled(p) && !model.isReading(p); });
    }

    static void watch(OverviewHealthTable *lines)
    {
        new QAbstractItemModelTester(lines, QAbstractItemModelTester::FailureReportingMode::QtTest, lines);
    }

private Q_SLOTS:
    void init()
    {
        m_now = start;
        m_google = std::make_unique<FakeGoogle>();
        m_fake = std::make_unique<FakeServiceHealth>();
        m_google->setHandler(m_fake->handler());
        // A budget burning fast (16 and 7.5 over 14.4 and 6 for 30 days) beside one that is not.
        m_fake->addService("burning-prod",
            {"checkout", "Checkout",
                {{"availability", "Requests succeed", 0.999, "2592000s", {}, Numbers{0.9994, 0.4, 16.0, 7.5}},
                    {"latency", "Fast enough", 0.95, "604800s", {}, Numbers{0.97, 0.6, 0.5, 0.7}}}});
        // The home page fails from Iowa only; the API passes everywhere.
        m_fake->addCheck("failing-prod", {"home-1", "Home page", "shop.example.com", "/", {}});
        m_fake->addCheck("failing-prod", {"api-2", "API health", "api.example.com", "/healthz", {}});
        m_fake->setCell("failing-prod", "home-1", "usa-iowa", {1, 0.0, 80});
        m_fake->setCell("failing-prod", "home-1", "eur-belgium", {1, {}, 140});
        m_fake->setCell("failing-prod", "api-2", "usa-iowa", {1, {}, 60});
        m_fake->setCell("failing-prod", "api-2", "eur-belgium", {1, {}, 90});
        m_fake->refuse("locked-prod", refusal);
        m_fake->addService("slow-prod",
            {"web", "Storefront", {{"pages", "Pages load", 0.995, {}, "MONTH", Numbers{0.999, 0.8, 0.2, 0.3}}}});
    }

    void cleanup()
    {
        m_slow.reset();
        m_google.reset();
        m_fake.reset();
    }

    // What one project's line says, from what the health model read.
    void projectLine_data()
    {
        QTest::addColumn<QString>("project");
        QTest::addColumn<bool>("held");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("objectives");
        QTest::addColumn<QString>("checks");
        QTest::addColumn<Mark>("objectivesMark");
        QTest::addColumn<Mark>("checksMark");
        QTest::addColumn<Tone>("objectivesTone");
        QTest::addColumn<Tone>("checksTone");

        QTest::newRow("no health") << "quiet-prod" << false << false << QString() << QString() << Mark::none
                                   << Mark::none << Tone::plain << Tone::plain;
        QTest::newRow("burning fast") << "burning-prod" << false << true << "2 objectives: 1 burning fast"
                                      << "No uptime checks" << Mark::burningFast << Mark::none << Tone::attention
                                      << Tone::quiet;
        QTest::newRow("failing check in one region") << "failing-prod" << false << true << "No objectives"
                                                     << "2 uptime checks: Home page failing from Iowa" << Mark::none
                                                     << Mark::failing << Tone::quiet << Tone::attention;
        // Refused alike for both parts: one quiet note, said once.
        QTest::newRow("403 note") << "locked-prod" << false << true << QString("Google answered 403: " + refusal)
                                  << QString() << Mark::none << Mark::none << Tone::quiet << Tone::quiet;
        // Nothing is known before the first read ends: no line yet, and not settled.
        QTest::newRow("not yet read") << "slow-prod" << true << false << QString() << QString() << Mark::none
                                      << Mark::none << Tone::plain << Tone::plain;
    }

    void projectLine()
    {
        QFETCH(QString, project);
        QFETCH(bool, held);
        QFETCH(bool, shown);
        auto model = makeModel();
        model->setProjects({project});
        OverviewHealthTable lines(model.get());
        watch(&lines);
        lines.setProject(project);
        QVERIFY(lines.isSettled()); // nothing is read before the reading starts
        m_slow->held = held;
        model->start();
        QVERIFY(!lines.isSettled());
        if (held) {
            QTest::qWait(100);
            QVERIFY(model->isReading(project));
        } else {
            QTRY_VERIFY(readOnce(*model, {project}));
        }
        QCOMPARE(lines.isSettled(), !held);
        QCOMPARE(lines.rowCount(), shown ? 1 : 0);
        if (!shown)
            return;
        QCOMPARE(lines.rowOf(project), 0);
        const auto name = lines.index(0, OverviewHealthTable::NameColumn);
        QCOMPARE(name.data().toString(), QStringLiteral("Service health"));
        QCOMPARE(name.data(OverviewHealthTable::SelectionRole).toString(), project + QStringLiteral("/health"));
        const auto objectivesCell = lines.index(0, OverviewHealthTable::ObjectivesColumn);
        const auto checksCell = lines.index(0, OverviewHealthTable::ChecksColumn);
        QTEST(objectivesCell.data().toString(), "objectives");
        QTEST(checksCell.data().toString(), "checks");
        QTEST(Mark(objectivesCell.data(OverviewHealthTable::MarkRole).toInt()), "objectivesMark");
        QTEST(Mark(checksCell.data(OverviewHealthTable::MarkRole).toInt()), "checksMark");
        QTEST(Tone(objectivesCell.data(OverviewHealthTable::ToneRole).toInt()), "objectivesTone");
        QTEST(Tone(checksCell.data(OverviewHealthTable::ToneRole).toInt()), "checksTone");
        // A screen reader hears the line whole.
        QFETCH(QString, objectives);
        QVERIFY(name.data(Qt::AccessibleTextRole)
                    .toString()
                    .startsWith(QStringLiteral("Service health of ") + project + QStringLiteral(": ") + objectives));
    }

    // Every project: a line per project with something to say, in the workspace's order, each
    // naming its project, arriving as projects are read and going with them.
    void everyProjectInWorkspaceOrder()
    {
        auto model = makeModel();
        const QStringList workspace{"slow-prod", "quiet-prod", "locked-prod", "burning-prod", "failing-prod"};
        model->setProjects(workspace);
        OverviewHealthTable lines(model.get());
        watch(&lines);
        m_slow->held = true;
        model->start();
        QTRY_VERIFY(readOnce(*model, workspace.mid(1)));
        QCOMPARE(projectsOf(lines), (QStringList{"locked-prod", "burning-prod", "failing-prod"}));
        QVERIFY(!lines.isSettled());
        QCOMPARE(lines.index(1, 0).data().toString(), QStringLiteral("burning-prod · Service health"));
        // The held project is read last but takes its place first.
        m_slow->held = false;
        QTRY_VERIFY(lines.isSettled());
        QCOMPARE(projectsOf(lines), (QStringList{"slow-prod", "locked-prod", "burning-prod", "failing-prod"}));
        QCOMPARE(cellsOf(lines, 0).objectives, QStringLiteral("1 objective, none burning fast"));
        QCOMPARE(Mark(lines.index(0, 1).data(OverviewHealthTable::MarkRole).toInt()), Mark::ok);

        // One project: its line alone, without its name.
        lines.setProject(QStringLiteral("failing-prod"));
        QCOMPARE(projectsOf(lines), QStringList{"failing-prod"});
        QCOMPARE(lines.index(0, 0).data().toString(), QStringLiteral("Service health"));
        lines.setProject(std::nullopt);
        QCOMPARE(projectsOf(lines).size(), 4);

        // The sidebar's filter text narrows the lines as it narrows the sidebar's entries.
        QVERIFY(lines.setText(QStringLiteral(" HEALTH ")));
        QCOMPARE(projectsOf(lines).size(), 4);
        QVERIFY(lines.setText(QStringLiteral("checkout")));
        QCOMPARE(lines.rowCount(), 0);
        QVERIFY(lines.setText(QString()));

        // A project removed from the workspace takes its line along; the others stay in place.
        model->setProjects({"slow-prod", "quiet-prod", "burning-prod", "failing-prod"});
        QCOMPARE(projectsOf(lines), (QStringList{"slow-prod", "burning-prod", "failing-prod"}));

        // Projects moved in the workspace move their lines at once, without a read.
        const auto requests = m_google->requests().size();
        model->setProjects({"failing-prod", "quiet-prod", "slow-prod", "burning-prod"});
        QCOMPARE(projectsOf(lines), (QStringList{"failing-prod", "slow-prod", "burning-prod"}));
        QCOMPARE(m_google->requests().size(), requests);
    }

    // The words of a summary, whatever Google sent.
    void summaryTexts_data()
    {
        QTest::addColumn<HealthSummary>("summary");
        QTest::addColumn<QString>("objectives");
        QTest::addColumn<QString>("checks");
        QTest::addColumn<bool>("attention");

        HealthSummary spent;
        spent.read = true;
        spent.objectives = 4;
        spent.exhausted = 1;
        spent.burningFast = 2;
        QTest::newRow("spent and burning") << spent << "4 objectives: 1 budget exhausted, 2 burning fast"
                                           << "No uptime checks" << true;

        HealthSummary many;
        many.read = true;
        many.checks = 5;
        many.failingChecks = {{"Home page", {"Iowa"}, {"Singapore"}}, {"EU API", {}, {"Belgium"}},
            {"Images", {"Iowa", "Oregon"}, {}}, {"Search", {"Iowa"}, {}}};
        QTest::newRow("several failing, one partly")
            << many << "No objectives"
            << "5 uptime checks: Home page failing from Iowa, partly from "
               "Singapore; EU API partly failing from Belgium; and 2 more failing"
            << true;

        HealthSummary failed;
        failed.read = true;
        failed.sloError = failed.uptimeError = QStringLiteral("The network is unreachable.");
        QTest::newRow("never read") << failed << "Objectives could not be read: The network is unreachable."
                                    << "Uptime checks could not be read: The network is unreachable." << false;

        // What was read before still counts; the failure of the last read is said beside it.
        HealthSummary stale;
        stale.read = true;
        stale.objectives = 1;
        stale.checks = 1;
        stale.uptimeError = QStringLiteral("Google did not answer in time.");
        QTest::newRow("last read failed") << stale << "1 objective, none burning fast"
                                          << "1 uptime check, none failing; the last read failed" << false;

        // Only the objectives refused: the checks are still told.
        HealthSummary half;
        half.read = true;
        half.sloNote = QStringLiteral("Google answered 403: denied.");
        half.checks = 2;
        QTest::newRow("objectives refused") << half << "Google answered 403: denied."
                                            << "2 uptime checks, none failing" << false;
    }

    void summaryTexts()
    {
        QFETCH(HealthSummary, summary);
        QTEST(HealthSummaryTexts::objectives(summary), "objectives");
        QTEST(HealthSummaryTexts::checks(summary), "checks");
        QTEST(summary.needsAttention(), "attention");
        QVERIFY(summary.isShown());
        summary.read = false;
        QVERIFY(!summary.isShown());
    }
};

QTEST_MAIN(TestOverviewHealth)
#include "tst_overviewhealth.moc"
