// The built program, started the way a user (or a report job) starts it, as a separate process
// in a keyring session and XDG folders of its own, against the fake Google: what a previous run
// left behind (settings, keychain items, a workspace with a real project) must be enough for the
// first launch to read its charts.
#include "LaunchFixture.h"
#include "storage/SessionCache.h"
#include "templates/Templates.h"

#include <QImage>
#include <QProcess>
#include <QSysInfo>
#include <QTest>

using namespace nbr;
using namespace nbr::test;

namespace {
const QString account = QStringLiteral("sre@example.com");
const QString clientID = QStringLiteral("launch.apps.googleusercontent.com");
const QString clientSecret = QStringLiteral("GOCSPX-launch-secret");
const QString refreshToken = QStringLiteral("1//launch-refresh");

} // namespace

class TestLaunch : public QObject, LaunchFixture
{
    Q_OBJECT

public:
    TestLaunch()
        : LaunchFixture({account, clientID, clientSecret, refreshToken})
    {
    }

private:
    QProcessEnvironment environment() const { return launcher().environment(); }

    // Runs the app with `arguments`, after storing `secrets` (account → value) in a fresh
    // keyring of its own. With `keyring` false there is no session bus at all.
    AppRun launch(const QStringList &arguments, const QMap<QString, QString> &secrets = {}, bool keyring = true)
    {
        return launcher().run(arguments, secrets, keyring);
    }

    // An interactive instance left running (demo data, no session bus).
    std::unique_ptr<QProcess> startInteractive() { return launcher().start({QStringLiteral("--demo")}, {}, false); }

    static void stop(QProcess &process)
    {
        process.terminate();
        if (!process.waitForFinished(5000))
            process.kill();
        process.waitForFinished();
    }

    // What a previous run leaves: the client ID and the account in the settings, a workspace
    // with a real project read by that account.
    void leaveSavedState() { m_home->leaveSavedState(clientID, account); }

    QList<RecordedRequest> requestsTo(const QByteArray &prefix) const
    {
        QList<RecordedRequest> found;
        for (const auto &request : m_google->requests())
            if (request.path.startsWith(prefix))
                found.append(request);
        return found;
    }

private Q_SLOTS:
    void init()
    {
        setUpHome();
        m_google->setHandler(AppHome::shopProd);
    }

    void cleanup() { tearDownHome(); }

    // The launch with saved projects: the very first token request already carries the stored
    // secret, discovery finds the service and every card of the selected one loads.
    void savedProjectSnapshot()
    {
        leaveSavedState();
        const auto run = launch({"--verbose", "--snapshot", home("out.png"), "--select", "shop-prod/cloudRun/checkout"},
            {{QStringLiteral("oauthClientSecret"), clientSecret}, {account, refreshToken}});
        QVERIFY2(run.exitCode == 0, run.err.constData());
        // --verbose tells what happened: every read, the token request, the discovery's outcome.
        QVERIFY2(run.err.contains("nbr.core.monitoring") && run.err.contains("POST 127.0.0.1/token 200")
                && run.err.contains("found 1 resource(s)"),
            run.err.constData());
        // Standard output carries only data: what the run did goes to standard error.
        QVERIFY2(run.out.isEmpty(), run.out.constData());
        QVERIFY(run.err.contains("nimbrel: snapshot: "));
        QVERIFY(!QImage(home("out.png")).isNull());

        const auto tokens = requestsTo("/token");
        QVERIFY(!tokens.isEmpty());
        QCOMPARE(FakeOAuth::form(tokens.constFirst().body).value("client_secret"), clientSecret);
        const auto reads = requestsTo("/v3/");
        QVERIFY(reads.size() >= 8 + 6); // eight probes, then at least one read per card
        for (const auto &read : reads)
            QVERIFY(read.header("Authorization").startsWith("Bearer ya29.fake-"));
        // Nothing secret reaches the terminal, not even with every debug line on.
        for (const auto &output : {run.out, run.err}) {
            QVERIFY(!output.contains(clientSecret.toUtf8()));
            QVERIFY(!output.contains(refreshToken.toUtf8()));
            QVERIFY(!output.contains("ya29."));
        }
    }

    // With what the last session discovered kept in the cache folder, the selected resource's
    // cards load at once, and the picture is written as soon as they have: the slow discovery is
    // not waited for.
    void keptSessionLoadsChartsAtOnce()
    {
        leaveSavedState();
        const SessionCache kept = m_home->keepSession(account);
        m_google->setHandler([](const RecordedRequest &request) {
            const auto answer = AppHome::shopProd(request);
            return request.isProbe() ? answer.after(std::chrono::milliseconds(150)) : answer;
        });
        const auto run = launch({"--snapshot", home("out.png")},
            {{QStringLiteral("oauthClientSecret"), clientSecret}, {account, refreshToken}});
        QVERIFY2(run.exitCode == 0, run.err.constData());

        const auto reads = requestsTo("/v3/");
        QVERIFY2(std::count_if(reads.cbegin(), reads.cend(), std::mem_fn(&RecordedRequest::isProbe)) < 8,
            "the picture waited for the discovery");
        // Every series of every card was read, once (the alerts the picture marks are read apart).
        qsizetype series = 0;
        for (const auto &panel : Templates::panels(kept.projects.value("shop-prod").resources.constFirst()))
            series += panel.series.size();
        const auto isCardRead = [&](const RecordedRequest &request) {
            return request.path.endsWith("/timeSeries") && !request.isProbe();
        };
        QCOMPARE(std::count_if(reads.cbegin(), reads.cend(), isCardRead), series);
        // A snapshot leaves the kept session as it was.
        QCOMPARE(SessionCache::load(home("cache/Nimbrel/session.json")), kept);
    }

    // A report job learns from the exit status that the picture is not what it asked for.
    void missingResourceFails_data()
    {
        QTest::addColumn<QString>("select");
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("no such service") << "shop-prod/cloudRun/nope"
                                         << QByteArray("nimbrel: no resource shop-prod/cloudRun/nope");
        QTest::newRow("project not saved")
            << "other-proj/cloudRun/x" << QByteArray("the project other-proj is not in the workspace");
    }

    void missingResourceFails()
    {
        QFETCH(QString, select);
        QFETCH(QByteArray, message);
        leaveSavedState();
        const auto run = launch({"--snapshot", home("out.png"), "--select", select},
            {{QStringLiteral("oauthClientSecret"), clientSecret}, {account, refreshToken}});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(message), run.err.constData());
        QVERIFY(!QImage(home("out.png")).isNull()); // the picture is still written
    }

    // Without the stored secret, Google refuses the refresh: the card errors reach stderr and the
    // exit status.
    void refusedRefreshFails()
    {
        leaveSavedState();
        const auto run = launch(
            {"--snapshot", home("out.png"), "--select", "shop-prod/cloudRun/checkout"}, {{account, refreshToken}});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains("client_secret is missing."), run.err.constData());
        QVERIFY(requestsTo("/v3/").isEmpty());
    }

    // Wrong options: one clear line on stderr and a non-zero exit, before any window or any
    // request; --help and --version answer and exit 0.
    void commandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("says");
        QTest::newRow("unknown option") << QStringList{"--bogus"} << 2 << QByteArray("Unknown option 'bogus'");
        QTest::newRow("size 0x0") << QStringList{"--demo", "--snapshot", "x.png", "--size", "0x0"} << 2
                                  << QByteArray("nimbrel: --size wants WxH of at least 900x560 (got \"0x0\")");
        QTest::newRow("size not a size") << QStringList{"--demo", "--snapshot", "x.png", "--size", "big"} << 2
                                         << QByteArray("nimbrel: --size wants WxH");
        QTest::newRow("size without snapshot")
            << QStringList{"--size", "1000x700"} << 2 << QByteArray("nimbrel: --size goes with --snapshot");
        QTest::newRow("unknown preset") << QStringList{"--demo", "--preset", "weekly"} << 2
                                        << QByteArray("nimbrel: unknown preset weekly");
        // A project alone selects its overview; a kind without a name selects nothing.
        QTest::newRow("select without a name") << QStringList{"--demo", "--select", "demo-shop-prod/cloudRun"} << 2
                                               << QByteArray("nimbrel: --select wants <project>/<kind>/<name>");
        QTest::newRow("select of an unknown page")
            << QStringList{"--demo", "--select", "@everything"} << 2 << QByteArray("@all or @alerts");
        QTest::newRow("select of an unknown kind")
            << QStringList{"--demo", "--select", "p/rocket/x"} << 2 << QByteArray("the kind one of cloudRun, cloudSQL");
        QTest::newRow("stray argument") << QStringList{"--demo", "extra"} << 2
                                        << QByteArray("nimbrel: unexpected argument extra");
        QTest::newRow("missing demo resource")
            << QStringList{"--demo", "--snapshot", "SNAP", "--select", "demo-shop-prod/cloudRun/nope"} << 1
            << QByteArray("nimbrel: no resource demo-shop-prod/cloudRun/nope");
        QTest::newRow("export of a missing resource") << QStringList{"--demo", "--export", "csv", "--select",
            "demo-shop-prod/cloudRun/nope"} << 1 << QByteArray("nimbrel: no resource demo-shop-prod/cloudRun/nope");
        QTest::newRow("export of a demo panel") << QStringList{"--demo", "--export", "csv", "--select",
            "demo-shop-prod/cloudRun/checkout-api", "--panel", "run.requests", "--compare",
            "weekBefore"} << 0 << QByteArray("time (UTC),Requests (per second),Requests · a week ago (per second)\r\n");
        QTest::newRow("export in another format")
            << QStringList{"--demo", "--export", "xml", "--select", "demo-shop-prod/cloudRun/checkout-api"} << 2
            << QByteArray("nimbrel: --export wants csv or json (got \"xml\")");
        QTest::newRow("export without a resource")
            << QStringList{"--demo", "--export", "csv"} << 2 << QByteArray("nimbrel: --export needs --select");
        QTest::newRow("panel without export") << QStringList{"--demo", "--panel", "run.requests"} << 2
                                              << QByteArray("nimbrel: --panel goes with --export");
        QTest::newRow("range without a zone")
            << QStringList{"--demo", "--range", "2026-12-17T14:05:00/2026-12-17T14:20:00"} << 2
            << QByteArray("nimbrel: --range wants <start>/<end> in RFC 3339");
        QTest::newRow("unknown comparison") << QStringList{"--demo", "--compare", "lastYear"} << 2
                                            << QByteArray("nimbrel: unknown comparison lastYear");
        QTest::newRow("help") << QStringList{"--help"} << 0 << QByteArray("--snapshot <file>");
        QTest::newRow("help lists the export") << QStringList{"--help"} << 0 << QByteArray("--export <format>");
        QTest::newRow("help names the smallest picture")
            << QStringList{"--help"} << 0 << QByteArray("at least 900x560");
        QTest::newRow("card without a snapshot")
            << QStringList{"--demo", "--select", "demo-shop-prod/cloudRun/checkout-api", "--card", "run.latency"} << 2
            << QByteArray("nimbrel: --card goes with --snapshot and --select");
        QTest::newRow("card of a panel the resource lacks") << QStringList{"--demo", "--snapshot", "SNAP", "--select",
            "demo-shop-prod/cloudRun/checkout-api", "--card",
            "sql.cpu"} << 1 << QByteArray("nimbrel: no panel sql.cpu on demo-shop-prod/cloudRun/checkout-api");
        QTest::newRow("version") << QStringList{"--version"} << 0 << QByteArray("Nimbrel ");
    }

    void commandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QByteArray, says);
        arguments.replaceInStrings(QStringLiteral("SNAP"), home("snap.png"));
        const auto run = launch(arguments, {}, false);
        QCOMPARE(run.exitCode, status);
        QVERIFY2((status == 0 ? run.out : run.err).contains(says), QByteArray(run.out + run.err).constData());
        if (status == 2)
            QCOMPARE(run.err.count('\n'), 1);
        QVERIFY(m_google->requests().isEmpty());
    }

    // A second interactive launch brings the first one forward and leaves with status 0; a
    // headless picture runs beside it and writes nothing it saves.
    void secondLaunchHandsOver()
    {
        leaveSavedState();
        const QByteArray savedWorkspace = [&] {
            QFile file(home("data/Nimbrel/workspace.json"));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        auto first = startInteractive();
        QVERIFY(first->waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(home("runtime/nimbrel.socket")), 10000);

        const auto second = launch({"--demo"}, {}, false);
        QCOMPARE(second.exitCode, 0);
        QByteArray said;
        QTRY_VERIFY_WITH_TIMEOUT(
            (said += first->readAllStandardError()).contains("another launch brought this window forward"), 5000);
        QCOMPARE(first->state(), QProcess::Running);

        const auto picture = launch({"--demo", "--snapshot", home("beside.png")}, {}, false);
        QCOMPARE(picture.exitCode, 0);
        stop(*first);
        QFile workspace(home("data/Nimbrel/workspace.json"));
        QVERIFY(workspace.open(QIODevice::ReadOnly));
        QCOMPARE(workspace.readAll(), savedWorkspace);
    }

    // A lock left by a killed instance does not keep the next launch from starting.
    void staleLockIsTakenOver()
    {
        // A process that has ended: its PID is free.
        QProcess gone;
        gone.start(QStringLiteral("true"), {});
        QVERIFY(gone.waitForFinished());
        const qint64 deadPid = gone.processId() > 0 ? gone.processId() : 999999;
        {
            QFile lock(home("runtime/nimbrel.lock"));
            QVERIFY(lock.open(QIODevice::WriteOnly));
            lock.write(QByteArray::number(deadPid) + "\nnimbrel\n" + QSysInfo::machineHostName().toUtf8() + "\n");
        }
        QFile(home("runtime/nimbrel.socket")).open(QIODevice::WriteOnly); // and its socket file
        auto launched = startInteractive();
        QVERIFY(launched->waitForStarted());
        // It takes the lock over (it did not hand over to nobody) and answers the next launch itself.
        const auto lockHolder = [&] {
            QFile lock(home("runtime/nimbrel.lock"));
            return lock.open(QIODevice::ReadOnly) ? lock.readLine().trimmed().toLongLong() : 0;
        };
        QTRY_COMPARE_WITH_TIMEOUT(lockHolder(), launched->processId(), 10000);
        QCOMPARE(launched->state(), QProcess::Running);
        QCOMPARE(launch({"--demo"}, {}, false).exitCode, 0);
        QByteArray said;
        QTRY_VERIFY_WITH_TIMEOUT(
            (said += launched->readAllStandardError()).contains("brought this window forward"), 5000);
        stop(*launched);
    }

    // Help, version and pictures need no display: they work with no platform chosen at all.
    void windowlessWithoutADisplay()
    {
        for (const QStringList &arguments :
            {QStringList{"--version"}, QStringList{"--help"}, QStringList{"--demo", "--snapshot", home("plain.png")}}) {
            auto env = environment();
            env.remove(QStringLiteral("QT_QPA_PLATFORM"));
            QProcess process;
            process.setProcessEnvironment(env);
            process.start(QStringLiteral(NBR_APP_BINARY), arguments);
            QVERIFY(QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 30000));
            QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
                process.readAllStandardError().constData());
        }
        QVERIFY(!QImage(home("plain.png")).isNull());
    }

    // No Secret Service to answer: what needs the client shows why it cannot have it, instead of
    // sending Google an empty secret.
    void unreadableKeychainIsShown()
    {
        leaveSavedState();
        const auto run = launch({"--snapshot", home("out.png"), "--select", "shop-prod/cloudRun/checkout"}, {}, false);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains("nimbrel: no resource shop-prod/cloudRun/checkout: The system keychain could not "
                                  "read the secret"),
            run.err.constData());
        QVERIFY(m_google->requests().isEmpty());
    }

    // The demo needs no account: it runs without any session bus or Secret Service and says
    // nothing about them.
    void demoNeverTouchesTheKeychain()
    {
        const auto run = launch({"--demo", "--snapshot", home("demo.png")}, {}, false);
        QVERIFY2(run.exitCode == 0, run.err.constData());
        QVERIFY2(!run.err.contains("D-Bus") && !run.err.contains("DBus") && !run.err.contains("keychain"),
            run.err.constData());
        QVERIFY(m_google->requests().isEmpty());
        QVERIFY(!QFileInfo::exists(home("data/Nimbrel/workspace.json")));
    }
};

QTEST_GUILESS_MAIN(TestLaunch)
#include "tst_launch.moc"
