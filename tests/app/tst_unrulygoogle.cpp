// The built program against a Google that misbehaves as real servers sometimes do: answers slower
// than the 30-second slide, answers that trickle, bodies that never end while the machine is busy,
// and a start-up where every card and probe of many projects needs a token at once.
#include "LaunchFixture.h"
#include "net/Rfc3339.h"
#include "storage/SessionCache.h"
#include "storage/WorkspaceStore.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QScopeGuard>
#include <QTest>
#include <QThread>

#include <csignal>

using namespace nbr;
using namespace nbr::test;
using namespace std::chrono_literals;

namespace {
const QString account = QStringLiteral("sre@example.com");
const QString clientID = QStringLiteral("unruly.apps.googleusercontent.com");
const QString clientSecret = QStringLiteral("GOCSPX-unruly-secret");
const QString refreshToken = QStringLiteral("1//unruly-refresh");
const QString database = QStringLiteral("shop-prod/cloudSQL/orders-db");
// More than a process of this app may ever hold, whatever Google sends.
constexpr long memoryCeilingKiB = 200 * 1024;

// Cloud Monitoring of `project`: shop-prod has one PostgreSQL database, orders-db, whose five cards
// read one series each; other projects have nothing. Every card read is answered through `read`.
FakeResponse ordersDb(const RecordedRequest &request, const std::function<FakeResponse(FakeResponse)> &read)
{
    if (!request.path.endsWith("/timeSeries"))
        return FakeResponse::googleError(404, QStringLiteral("Requested entity was not found."));
    const bool shop = request.path == "/v3/projects/shop-prod/timeSeries";
    if (request.isProbe()) {
        if (!shop || !request.queryValue("filter").contains(u"postgresql/num_backends"))
            return FakeResponse::json({});
        const QJsonObject labels{{QStringLiteral("database_id"), QStringLiteral("shop-prod:orders-db")}};
        const QJsonObject series{{QStringLiteral("resource"), QJsonObject{{QStringLiteral("labels"), labels}}}};
        return FakeResponse::json({{QStringLiteral("timeSeries"), QJsonArray{series}}});
    }
    const auto at = Rfc3339::formatSeconds(QDateTime::currentDateTimeUtc().addSecs(-300));
    const QJsonObject point{{QStringLiteral("interval"), QJsonObject{{QStringLiteral("endTime"), at}}},
        {QStringLiteral("value"), QJsonObject{{QStringLiteral("doubleValue"), 0.5}}}};
    return read(FakeResponse::json(
        {{QStringLiteral("timeSeries"), QJsonArray{QJsonObject{{QStringLiteral("points"), QJsonArray{point}}}}}}));
}

// A busy loop on every core, for as long as it lives: a loaded machine, where the app's thread
// falls behind what the network brings.
class BusyMachine
{
public:
    BusyMachine()
    {
        for (int core = 0; core < QThread::idealThreadCount(); ++core) {
            auto loop = std::make_unique<QProcess>();
            loop->start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("while :; do :; done")});
            m_loops.push_back(std::move(loop));
        }
    }
    ~BusyMachine()
    {
        for (auto &loop : m_loops) {
            loop->kill();
            loop->waitForFinished();
        }
    }

private:
    std::vector<std::unique_ptr<QProcess>> m_loops;
};

// nbr-flood-server, which answers every request with a body without end.
class FloodServer
{
public:
    ~FloodServer()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    bool start()
    {
        m_process.start(QStringLiteral(NBR_FLOOD_SERVER), {});
        if (!m_process.waitForReadyRead(10'000))
            return false;
        m_port = m_process.readLine().trimmed().split(' ').value(1).toInt();
        return m_port > 0;
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port)); }
    qint64 sentMiB()
    {
        while (m_process.canReadLine())
            m_sent = m_process.readLine().trimmed().split(' ').value(1).toLongLong();
        return m_sent;
    }

private:
    QProcess m_process;
    int m_port = 0;
    qint64 m_sent = 0;
};

// The app run under nbr-peak-rss, which reports its process ID and, once it has ended, the most
// memory it ever had resident.
class Measured
{
public:
    explicit Measured(QString report)
        : m_report(std::move(report))
    {
    }
    QStringList wrapper() const { return {QStringLiteral(NBR_PEAK_RSS_TOOL), m_report}; }
    qint64 value(const char *name) const
    {
        QFile file(m_report);
        if (!file.open(QIODevice::ReadOnly))
            return -1;
        const auto words = file.readAll().trimmed().split(' ');
        return words.value(0) == name ? words.value(1).toLongLong() : -1;
    }
    // Asks the app to quit, as the desktop does at log-out.
    bool stop() const
    {
        const qint64 pid = value("pid");
        return pid > 0 && ::kill(pid_t(pid), SIGTERM) == 0;
    }
    long peakKiB() const { return long(value("peak")); }

private:
    QString m_report;
};
} // namespace

class TestUnrulyGoogle : public QObject, LaunchFixture
{
    Q_OBJECT

public:
    TestUnrulyGoogle()
        : LaunchFixture({account, clientID, clientSecret, refreshToken})
    {
    }

private:
    QMap<QString, QString> secrets() const
    {
        return {{QStringLiteral("oauthClientSecret"), clientSecret}, {account, refreshToken}};
    }

    // What the last session left: orders-db found and selected, so its cards load at once.
    void keepOrdersDb() const
    {
        SessionCache kept;
        kept.projects.insert(QStringLiteral("shop-prod"),
            {account,
                {Resource(ResourceKind::cloudSQL, QStringLiteral("shop-prod"), QStringLiteral("orders-db"),
                    QStringLiteral("shop-prod:orders-db"),
                    {{QStringLiteral("engine"), QStringLiteral("postgresql")}})}});
        kept.selection = database;
        kept.save(m_home->path(QStringLiteral("cache/Nimbrel/session.json")));
    }

    // shop-prod and `count` - 1 other projects, all read by the one account.
    void saveProjects(int count) const
    {
        Workspace workspace;
        for (int i = 0; i < count; ++i)
            workspace.projects.append(
                ProjectEntry(i == 0 ? QStringLiteral("shop-prod") : QStringLiteral("team-%1").arg(i), account));
        WorkspaceStore::save(workspace, m_home->path(QStringLiteral("data/Nimbrel/workspace.json")));
    }

    void answerCardReads(const std::function<FakeResponse(FakeResponse)> &read)
    {
        m_google->setHandler([read](const RecordedRequest &request) { return ordersDb(request, read); });
    }

    QList<RecordedRequest> cardReads() const { return m_google->requestsWhere(&RecordedRequest::isSeriesRead); }

private Q_SLOTS:
    void init()
    {
        setUpHome();
        m_home->leaveSavedState(clientID, account);
    }

    void cleanup() { tearDownHome(); }

    // In the window, an answer that takes 35 s outlives the 30-second slide and is still drawn:
    // one request per query, each card loaded with it.
    void slowAnswerIsDrawnInTheWindow()
    {
        keepOrdersDb();
        answerCardReads([](FakeResponse answer) { return answer.after(35s); });
        const Measured app(m_home->path(QStringLiteral("window.rss")));
        auto process = launcher().start({QStringLiteral("--verbose")}, secrets(), true, app.wrapper());
        const auto stopApp = qScopeGuard([&] { AppLaunch::kill(*process); });
        QByteArray said;
        const auto loaded = [&] {
            said += process->readAllStandardError();
            return said.count(QByteArray(" of " + database.toUtf8() + " loaded "));
        };
        QElapsedTimer waited;
        waited.start();
        QVERIFY(QTest::qWaitFor([&] { return !cardReads().isEmpty(); }, 20'000));
        QVERIFY2(
            QTest::qWaitFor([&] { return loaded() > 0 && loaded() >= cardReads().size(); }, 80'000), said.constData());
        QVERIFY2(waited.elapsed() > 35'000, "the answers came before the slide");

        QSet<QString> metrics;
        for (const auto &read : cardReads()) {
            QVERIFY2(
                !metrics.contains(read.metricType()), qPrintable(read.metricType() + QStringLiteral(" asked again")));
            metrics.insert(read.metricType());
        }
        QCOMPARE(loaded(), metrics.size());
        QVERIFY2(!said.contains("failed"), said.constData());
    }

    // An answer that trickles a byte at a time never goes silent, so only the deadline ends it:
    // each card then says Google did not answer in time, a minute after asking, not later.
    void tricklingAnswerEndsAtTheDeadline()
    {
        keepOrdersDb();
        answerCardReads([](FakeResponse answer) { return answer.trickling(1s); });
        QElapsedTimer took;
        took.start();
        const auto run = launcher().run({QStringLiteral("--snapshot"), m_home->path(QStringLiteral("out.png")),
                                            QStringLiteral("--select"), database},
            secrets(), true, {}, 110'000);
        // A time-out may pass: a report job learns to try again later.
        QCOMPARE(run.exitCode, 3);
        // The deadline is a coarse timer, which may fire up to 5 % early: 57 s is still the minute's
        // deadline, not the 30-second silence that a trickle never reaches.
        QVERIFY2(took.elapsed() >= 57'000 && took.elapsed() < 80'000, qPrintable(QString::number(took.elapsed())));
        QVERIFY2(run.err.contains("CPU: Google did not answer in time."), run.err.constData());
        QVERIFY2(!run.err.contains("still loading"), run.err.constData());
        // Each card says so once, and it asked once.
        const auto said = QString::fromUtf8(run.err).split(u'\n');
        QCOMPARE(cardReads().size(), std::count_if(said.cbegin(), said.cend(), [](const QString &line) {
            return line.startsWith(u"nimbrel: ") && line.endsWith(u": Google did not answer in time.");
        }));
    }

    // A body without end, sent as fast as the app takes it, from another process, while every core
    // is busy: the app gives each read up as unreadable and never holds more than a bounded
    // amount, in the window (however long it runs) and in a snapshot.
    void endlessBodyKeepsMemoryBounded_data()
    {
        QTest::addColumn<bool>("window");
        QTest::newRow("window") << true;
        QTest::newRow("snapshot") << false;
    }

    void endlessBodyKeepsMemoryBounded()
    {
        if (qEnvironmentVariable("NBR_FLOOD_TEST") != u"run")
            QSKIP("it loads every core, so it runs alone: ctest -R tst_unrulygoogle_flood");
        QFETCH(bool, window);
        // Twenty projects: their discoveries stream at the same time as the cards.
        saveProjects(20);
        keepOrdersDb();
        FloodServer flood;
        QVERIFY(flood.start());
        auto launch = launcher();
        launch.setVariable(QStringLiteral("NBR_MONITORING_URL"), flood.url().toString());
        const BusyMachine busy;
        const Measured app(m_home->path(QStringLiteral("app.rss")));
        QStringList arguments{QStringLiteral("--verbose")};
        if (!window)
            arguments += {QStringLiteral("--snapshot"), m_home->path(QStringLiteral("out.png")),
                QStringLiteral("--select"), database};
        auto process = launch.start(arguments, secrets(), true, app.wrapper());
        auto stopApp = qScopeGuard([&] { AppLaunch::kill(*process); });
        QByteArray said;
        if (window) {
            // Past the slide, which reads every card again: more than the app may hold, so it
            // must have let go of what it could not use, and done so again after the slide.
            const QByteArray cpuFailed = "panel sql.cpu of " + database.toUtf8() + " failed";
            QVERIFY2(QTest::qWaitFor(
                         [&] {
                             said += process->readAllStandardError();
                             return said.count(cpuFailed) >= 2;
                         },
                         80'000),
                said.right(2000).constData());
            QVERIFY2(flood.sentMiB() > 3 * memoryCeilingKiB / 1024 / 2, qPrintable(QString::number(flood.sentMiB())));
            QVERIFY(app.stop());
        }
        const auto run = AppLaunch::finish(*process, 100'000);
        stopApp.dismiss();
        said += run.err;
        QVERIFY2(said.contains("Google sent a response the app could not read."), said.right(2000).constData());
        if (!window)
            QCOMPARE(run.exitCode, 3); // a server that misbehaves may behave later

        QVERIFY2(app.peakKiB() > 0, "no peak reported");
        qInfo("peak %ld KiB after %lld MiB sent", app.peakKiB(), flood.sentMiB());
        QVERIFY2(app.peakKiB() < memoryCeilingKiB, qPrintable(QString::number(app.peakKiB())));
    }

    // At start-up every discovery probe of every project and every card ask for a token together:
    // Google gets one refresh per account, however many projects there are. (In the window: a
    // picture is written once its cards are loaded, before the discoveries have sent everything.)
    void oneTokenRefreshPerLaunch_data()
    {
        QTest::addColumn<int>("projects");
        QTest::newRow("one project") << 1;
        QTest::newRow("100 projects") << 100;
    }

    void oneTokenRefreshPerLaunch()
    {
        QFETCH(int, projects);
        saveProjects(projects);
        keepOrdersDb();
        answerCardReads([](FakeResponse answer) { return answer; });
        // Google is far away: the token answer takes long enough for every caller to be waiting.
        m_google->setLatency(150ms);
        auto process = launcher().start({}, secrets());
        const auto stopApp = qScopeGuard([&] { AppLaunch::kill(*process); });
        const auto count = [this](const std::function<bool(const RecordedRequest &)> &which) {
            const auto &requests = m_google->requests();
            return std::count_if(requests.cbegin(), requests.cend(), which);
        };
        const auto isProbe = &RecordedRequest::isProbe;
        QVERIFY2(QTest::qWaitFor([&] { return count(isProbe) == 8 * projects && cardReads().size() >= 5; }, 120'000),
            qPrintable(QString::number(count(isProbe))));
        QCOMPARE(process->state(), QProcess::Running);
        QCOMPARE(count([](const RecordedRequest &request) { return request.path == "/token"; }), 1);
    }
};

QTEST_GUILESS_MAIN(TestUnrulyGoogle)
#include "tst_unrulygoogle.moc"
