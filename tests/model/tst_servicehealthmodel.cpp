#include "AwaitTask.h"
#include "FakeGoogle.h"
#include "FakeServiceHealth.h"
#include "health/ServiceHealthModel.h"
#include "net/Rfc3339.h"
#include "sources/DemoSource.h"
#include "sources/GoogleMonitoringSource.h"

#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>

using namespace nbr;
using nbr::test::FakeGoogle;
using nbr::test::FakeServiceHealth;
using nbr::test::RecordedRequest;

namespace {

using Numbers = FakeServiceHealth::Numbers;

const QDateTime start(QDate(2026, 3, 4), QTime(12, 0), Qt::UTC);

void stockShop(FakeServiceHealth &fake, const QString &project)
{
    fake.addService(project,
        {"checkout", "Checkout",
            {{"availability", "Requests succeed", 0.999, "2592000s", {}, Numbers{0.9994, 0.4, 16.0, 7.5}},
                {"latency", "Fast enough", 0.95, "604800s", {}, Numbers{0.97, 0.6, 0.5, 0.7}}}});
    fake.addService(
        project, {"web", "Storefront", {{"pages", "Pages load", 0.995, {}, "MONTH", Numbers{0.999, 0.8, 0.2, 0.3}}}});
    fake.addService(project, {"batch", "Batch", {}});
    fake.addCheck(project, {"home-1", "Home page", "shop.example.com", "/", {}});
    fake.addCheck(project, {"api-2", "API health", "api.example.com", "/healthz", {}});
    fake.setCell(project, "home-1", "usa-iowa", {1, {}, 80});
    fake.setCell(project, "api-2", "usa-iowa", {1, 0.0, 60});
}

const QString refusal = "Permission monitoring.services.list denied (or it may not exist).";

} // namespace

class TestServiceHealthModel : public QObject
{
    Q_OBJECT

    QNetworkAccessManager m_network;
    std::unique_ptr<FakeGoogle> m_google;
    std::unique_ptr<FakeServiceHealth> m_fake;
    QDateTime m_now;

    std::unique_ptr<ServiceHealthModel> makeModel(ServiceHealthModel::Schedule schedule = {std::chrono::hours(1), 6})
    {
        auto sourceFor = [this](const QString &) -> std::shared_ptr<MetricsSource> {
            auto token = []() -> QCoro::Task<QString> { co_return QStringLiteral("ya29.token"); };
            return std::make_shared<GoogleMonitoringSource>(token, std::nullopt, &m_network, m_google->url());
        };
        return std::make_unique<ServiceHealthModel>(Clock([this] { return m_now; }), sourceFor, schedule);
    }

    int requestsOf(const QString &project) const
    {
        int count = 0;
        for (const auto &request : m_google->requests())
            count += request.path.startsWith(QByteArray("/v3/projects/" + project.toLatin1() + "/")) ? 1 : 0;
        return count;
    }

    static bool idle(const ServiceHealthModel &model)
    {
        for (const auto &project : model.projects()) {
            if (model.isReading(project) || !model.isSettled(project))
                return false;
        }
        return true;
    }

    // One round, as the timer would start it ten minutes later, to its end.
    void round(ServiceHealthModel &model)
    {
        m_now = m_now.addSecs(600);
        model.poll();
        QTRY_VERIFY(idle(model));
    }

private Q_SLOTS:
    void init()
    {
        m_now = start;
        m_google = std::make_unique<FakeGoogle>();
        m_fake = std::make_unique<FakeServiceHealth>();
        m_google->setHandler(m_fake->handler());
        stockShop(*m_fake, "shop-prod");
        m_fake->refuse("locked-prod", refusal);
    }

    void cleanup()
    {
        m_google.reset();
        m_fake.reset();
    }

    void readsEveryProjectOnStart()
    {
        auto model = makeModel();
        QSignalSpy changed(model.get(), &ServiceHealthModel::changed);
        model->setProjects({"shop-prod", "quiet-prod"});
        QCOMPARE(m_google->requests().size(), 0); // not before start
        model->start();
        QVERIFY(model->isReading("shop-prod"));
        QTRY_VERIFY(idle(*model));
        const auto shop = model->health("shop-prod");
        QCOMPARE(shop.objectives.size(), 3);
        QCOMPARE(shop.objectives[0].state(), SloState::burningFast);
        QVERIFY(model->needsAttention("shop-prod"));
        QVERIFY(shop.hasFailingCheck());
        QVERIFY(model->health("quiet-prod").isEmpty());
        QVERIFY(!model->needsAttention("quiet-prod"));
        QStringList projects;
        for (const auto &arguments : changed)
            projects.append(arguments.at(0).toString());
        QVERIFY(projects.contains("shop-prod") && projects.contains("quiet-prod"));
    }

    // Steady state over an hour: six rounds. A refused project is asked once an hour, not every
    // round, and keeps its one quiet note.
    void requestsPerHour()
    {
        auto model = makeModel();
        model->setProjects({"shop-prod", "quiet-prod", "locked-prod"});
        model->start();
        QTRY_VERIFY(idle(*model));
        const QString note = "Google answered 403: " + refusal;
        QCOMPARE(model->health("locked-prod").note(), std::optional(note));
        m_google->clear();
        for (int i = 0; i < 6; ++i)
            round(*model);
        QCOMPARE(requestsOf("shop-prod"), 6 * HealthReader::requestsPerRead(3, 3, 2));
        QCOMPARE(requestsOf("shop-prod"), 114);
        QCOMPARE(requestsOf("quiet-prod"), 12);
        // Five rounds skipped, the sixth asks for both parts again.
        QCOMPARE(requestsOf("locked-prod"), 2);
        QCOMPARE(model->health("locked-prod").note(), std::optional(note));
        QVERIFY(model->health("locked-prod").isEmpty());
    }

    // Once Google lets the project be read again, the note goes at the next retry.
    void refusalLifted()
    {
        auto model = makeModel({std::chrono::hours(1), 2});
        model->setProjects({"locked-prod"});
        model->start();
        QTRY_VERIFY(idle(*model));
        QVERIFY(model->health("locked-prod").note());
        m_fake = std::make_unique<FakeServiceHealth>();
        stockShop(*m_fake, "locked-prod");
        m_google->setHandler(m_fake->handler());
        round(*model); // skipped
        QVERIFY(model->health("locked-prod").note());
        round(*model);
        QCOMPARE(model->health("locked-prod").note(), std::nullopt);
        QCOMPARE(model->health("locked-prod").objectives.size(), 3);
    }

    // A round still on its way is not doubled by the next.
    void slowReadNotDoubled()
    {
        m_google->setLatency(std::chrono::milliseconds(40));
        auto model = makeModel();
        model->setProjects({"shop-prod"});
        model->start();
        model->poll();
        model->poll();
        QTRY_VERIFY_WITH_TIMEOUT(idle(*model), 20'000);
        QCOMPARE(requestsOf("shop-prod"), 19);
    }

    // A project that goes is cancelled: its read is never applied and nothing more is asked.
    void removedWhileReading()
    {
        m_google->setLatency(std::chrono::milliseconds(50));
        auto model = makeModel();
        model->setProjects({"shop-prod"});
        model->start();
        QTRY_VERIFY(requestsOf("shop-prod") >= 2);
        QSignalSpy changed(model.get(), &ServiceHealthModel::changed);
        model->setProjects({});
        QCOMPARE(changed.size(), 1);
        QVERIFY(!model->isReading("shop-prod"));
        const int asked = requestsOf("shop-prod");
        QTest::qWait(300);
        QCOMPARE(requestsOf("shop-prod"), asked);
        QVERIFY(model->health("shop-prod").isEmpty());
        QCOMPARE(changed.size(), 1);
    }

    // A listener that drops a project as its read starts: nothing is asked for it, the rest goes on.
    void removedByAListener()
    {
        auto model = makeModel();
        model->setProjects({"shop-prod", "quiet-prod"});
        connect(model.get(), &ServiceHealthModel::changed, this, [&model](const QString &project) {
            if (project == "shop-prod" && model->isReading(project))
                model->setProjects({"quiet-prod"});
        });
        model->start();
        QTRY_VERIFY(idle(*model));
        QCOMPARE(model->projects(), QStringList{"quiet-prod"});
        QCOMPARE(requestsOf("shop-prod"), 0);
        QCOMPARE(requestsOf("quiet-prod"), 2);
        round(*model);
        QCOMPARE(requestsOf("shop-prod"), 0);
        QCOMPARE(requestsOf("quiet-prod"), 4);
    }

    void destroyedWhileReading()
    {
        m_google->setLatency(std::chrono::milliseconds(50));
        auto model = makeModel();
        model->setProjects({"shop-prod"});
        model->start();
        QTRY_VERIFY(requestsOf("shop-prod") >= 1);
        model.reset();
        const int asked = requestsOf("shop-prod");
        QTest::qWait(300);
        QCOMPARE(requestsOf("shop-prod"), asked);
    }

    // The 30-second slide waits for the next round; another range reads the uptime numbers at once.
    void rangeChanges_data()
    {
        QTest::addColumn<int>("startShift");
        QTest::addColumn<int>("endShift");
        QTest::addColumn<int>("requests");
        QTest::newRow("the slide") << 30 << 30 << 0;
        QTest::newRow("a longer preset") << -23 * 3600 << 0 << 2;
        QTest::newRow("a zoom of the same length, a day back") << -86400 << -86400 << 2;
        QTest::newRow("nothing moved") << 0 << 0 << 0;
    }

    void rangeChanges()
    {
        QFETCH(int, startShift);
        QFETCH(int, endShift);
        QFETCH(int, requests);
        auto model = makeModel();
        const TimeWindow hour{m_now.addSecs(-3600), m_now};
        model->setWindow(hour);
        model->setProjects({"shop-prod"});
        model->start();
        QTRY_VERIFY(idle(*model));
        m_google->clear();
        const TimeWindow moved{hour.start.addSecs(startShift), hour.end.addSecs(endShift)};
        model->setWindow(moved);
        QTRY_VERIFY(idle(*model));
        QTest::qWait(50);
        QCOMPARE(m_google->requests().size(), requests);
        if (requests) {
            QCOMPARE(m_google->requests()[0].queryValue("interval.startTime"), Rfc3339::formatSeconds(moved.start));
            QVERIFY(m_google->requests()[0].queryValue("filter").contains("uptime_check"));
        }
        // The next round reads over the range as it is now.
        m_google->clear();
        round(*model);
        for (const auto &request : m_google->requests()) {
            if (request.queryValue("filter").contains("uptime_check"))
                QCOMPARE(request.queryValue("interval.endTime"), Rfc3339::formatSeconds(moved.end));
        }
    }

    // The demo reads through its own lists: its burning objective and failing check mark it.
    void demo()
    {
        auto demo = std::make_shared<DemoSource>(m_now, QTimeZone(QByteArrayLiteral("UTC")),
            Clock([this] { return m_now; }), DemoDelays{std::chrono::milliseconds(0), std::chrono::milliseconds(0)});
        ServiceHealthModel model(Clock([this] { return m_now; }), [demo](const QString &) { return demo; });
        model.setWindow({m_now.addSecs(-3600), m_now});
        model.setProjects({DemoSource::projectID});
        model.start();
        QTRY_VERIFY(idle(model));
        const auto health = model.health(DemoSource::projectID);
        QVERIFY(model.needsAttention(DemoSource::projectID));
        QCOMPARE(health.objectives.size(), 4);
        QCOMPARE(health.uptime.locations.size(), 3);
    }
};

QTEST_GUILESS_MAIN(TestServiceHealthModel)
#include "tst_servicehealthmodel.moc"
