// The built program as a report job runs it (--export, --snapshot, --list, from cron), against the
// strict fake Google: its exit status says what it read, its output is checked as it is written,
// it depends only on its options, and whatever happens it leaves the workspace, the settings, the
// kept session and the keychain exactly as they were.
#include "LaunchFixture.h"
#include "TestKeys.h"
#include "net/Rfc3339.h"
#include "storage/SessionCache.h"
#include "storage/WorkspaceStore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QTest>

using namespace nbr;
using namespace nbr::test;
using namespace std::chrono_literals;

namespace {
const QString account = QStringLiteral("sre@example.com");
const QString clientID = QStringLiteral("report.apps.googleusercontent.com");
const QString clientSecret = QStringLiteral("GOCSPX-report-secret");
const QString refreshToken = QStringLiteral("1//report-refresh");
const QString checkout = QStringLiteral("shop-prod/cloudRun/checkout");
const QString database = QStringLiteral("shop-prod/cloudSQL/orders-db");
const QString serviceAccount = QStringLiteral("reports@shop-prod.iam.gserviceaccount.com");

// shop-prod's Cloud Monitoring: checkout (Cloud Run) and orders-db (PostgreSQL), a point each.
FakeResponse shopProd(const RecordedRequest &request)
{
    if (!request.path.startsWith("/v3/projects/shop-prod/timeSeries"))
        return FakeResponse::googleError(404, QStringLiteral("Requested entity was not found."));
    if (request.isProbe()) {
        const QString filter = request.queryValue("filter");
        QJsonObject labels;
        if (filter.contains(u"run.googleapis.com"))
            labels = {{QStringLiteral("service_name"), QStringLiteral("checkout")}};
        else if (filter.contains(u"postgresql/num_backends"))
            labels = {{QStringLiteral("database_id"), QStringLiteral("shop-prod:orders-db")}};
        else
            return FakeResponse::json({});
        const QJsonObject series{{QStringLiteral("resource"), QJsonObject{{QStringLiteral("labels"), labels}}}};
        return FakeResponse::json({{QStringLiteral("timeSeries"), QJsonArray{series}}});
    }
    const auto at = Rfc3339::formatSeconds(QDateTime::currentDateTimeUtc().addSecs(-300));
    const QJsonObject point{{QStringLiteral("interval"), QJsonObject{{QStringLiteral("endTime"), at}}},
        {QStringLiteral("value"), QJsonObject{{QStringLiteral("doubleValue"), 12.5}}}};
    return FakeResponse::json(
        {{QStringLiteral("timeSeries"), QJsonArray{QJsonObject{{QStringLiteral("points"), QJsonArray{point}}}}}});
}

FakeResponse withRetryAfter(FakeResponse response, const QByteArray &seconds)
{
    response.headers.append({"Retry-After", seconds});
    return response;
}

// What the program said on standard error, without what the test's own session bus and keyring
// say beside it.
QByteArray said(const QByteArray &err)
{
    QByteArray kept;
    for (const auto &line : err.split('\n')) {
        if (!line.isEmpty() && !line.startsWith("dbus-daemon[") && !line.contains("gcr-prompter")
            && !line.contains("Gtk-WARNING"))
            kept += line + '\n';
    }
    return kept;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
}
} // namespace

class TestHeadless : public QObject, LaunchFixture
{
    Q_OBJECT

public:
    TestHeadless()
        : LaunchFixture({account, clientID, clientSecret, refreshToken})
    {
    }

private:
    static QMap<QString, QString> secrets()
    {
        return {{QStringLiteral("oauthClientSecret"), clientSecret}, {account, refreshToken}};
    }

    // The workspace, the settings and the kept session, byte for byte.
    QList<QByteArray> savedFiles() const
    {
        return {fileBytes(home("data/Nimbrel/workspace.json")), fileBytes(home("config/Nimbrel/Nimbrel.conf")),
            fileBytes(home("cache/Nimbrel/session.json"))};
    }

    // What the last session left: checkout and orders-db found, checkout selected.
    SessionCache keepSession(std::optional<WindowPreset> preset = std::nullopt) const
    {
        SessionCache kept;
        kept.projects.insert(QStringLiteral("shop-prod"),
            {account,
                {Resource(ResourceKind::cloudRun, QStringLiteral("shop-prod"), QStringLiteral("checkout")),
                    Resource(ResourceKind::cloudSQL, QStringLiteral("shop-prod"), QStringLiteral("orders-db"),
                        QStringLiteral("shop-prod:orders-db"),
                        {{QStringLiteral("engine"), QStringLiteral("postgresql")}})}});
        kept.selection = checkout;
        kept.preset = preset;
        kept.save(home("cache/Nimbrel/session.json"));
        return kept;
    }

    // Runs the program in a keyring holding the account's secrets and checks that it left every
    // saved file and keychain item exactly as it found them.
    AppRun runUnchanging(const QStringList &arguments, AppLaunch launch, int limit = 90'000)
    {
        const auto before = savedFiles();
        const QStringList accounts{QStringLiteral("oauthClientSecret"), account};
        launch.setKeychainDump(home("keychain.dump"), accounts);
        const auto run = launch.run(arguments, secrets(), true, {}, limit);
        [&] {
            QCOMPARE(savedFiles(), before);
            QCOMPARE(AppLaunch::readDump(home("keychain.dump")), AppLaunch::expectedDump(secrets(), accounts));
        }();
        return run;
    }
    AppRun runUnchanging(const QStringList &arguments) { return runUnchanging(arguments, launcher()); }

    QList<RecordedRequest> cardReads() const { return m_google->requestsWhere(&RecordedRequest::isSeriesRead); }

    // A service-account key file in the home, made now, and the fake told its public half.
    QString serviceAccountFile(const TestKeys &keys, const TestKeys &registered,
        QFileDevice::Permissions permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner)
    {
        const QJsonObject key{{"type", "service_account"}, {"project_id", "shop-prod"}, {"private_key_id", "k1"},
            {"private_key", QString::fromLatin1(keys.privatePem)}, {"client_email", serviceAccount},
            {"client_id", "1234"}, {"token_uri", "https://elsewhere.example/token"}};
        const QString path = home("key.json");
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(QJsonDocument(key).toJson());
        file.close();
        QFile::setPermissions(path, permissions);
        m_google->oauth().registerServiceAccount(
            serviceAccount, registered.publicPem, m_google->url().toString() + QStringLiteral("/token"));
        return path;
    }

private Q_SLOTS:
    void init()
    {
        setUpHome();
        m_google->setHandler(shopProd);
        m_home->leaveSavedState(clientID, account);
    }

    void cleanup() { tearDownHome(); }

    // The table of exit statuses, each against the real program and a Google that answers so.
    void exitStatus_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("says");
        const QStringList requests{"--export", "csv", "--select", checkout, "--panel", "run.requests"};
        QTest::newRow("read") << "ok" << requests << 0 << "";
        QTest::newRow("wrong usage") << "ok" << QStringList{"--export", "csv", "--select", checkout, "--bogus"} << 2
                                     << "nimbrel: Unknown option 'bogus'.";
        QTest::newRow("missing value") << "ok" << QStringList{"--export", "csv", "--select"} << 2
                                       << "nimbrel: Missing value after '--select'.";
        QTest::newRow("not found") << "ok" << QStringList{"--export", "csv", "--select", "shop-prod/cloudRun/checkot"}
                                   << 1 << "nimbrel: no resource shop-prod/cloudRun/checkot (near: " + checkout + ")";
        QTest::newRow("no such panel") << "ok"
                                       << QStringList{"--export", "csv", "--select", checkout, "--panel", "run.cpus"}
                                       << 1 << "nimbrel: no panel run.cpus for " + checkout + " (run.cpu)";
        QTest::newRow("403") << "403" << requests << 1 << "nimbrel: Requests: Google answered 403: Permission denied";
        QTest::newRow("429, then read after Retry-After") << "429 once" << requests << 0 << "";
        QTest::newRow("429 each time") << "429 always" << requests << 3
                                       << "nimbrel: Requests: Google answered 429: Quota exceeded";
        QTest::newRow("429 asking for an hour")
            << "429 for an hour" << requests << 3 << "nimbrel: Requests: Google answered 429: Quota exceeded";
        QTest::newRow("503, then read after Retry-After") << "503 once" << requests << 0 << "";
        QTest::newRow("500") << "500" << requests << 3 << "nimbrel: Requests: Google answered 500: Internal error";
        QTest::newRow("time-out") << "silent" << requests + QStringList{"--timeout", "4"} << 3
                                  << "nimbrel: Requests: Google did not answer in time.";
        QTest::newRow("token service failing")
            << "token 500" << requests << 3 << "nimbrel: Requests: Google's sign-in service could not answer (500)";
        QTest::newRow("partial") << "cpu 403" << QStringList{"--export", "csv", "--select", checkout} << 4
                                 << "nimbrel: CPU: Google answered 403: Permission denied";
        QTest::newRow("partial picture") << "cpu 403" << QStringList{"--snapshot", "PNG", "--select", checkout} << 4
                                         << "nimbrel: CPU: Google answered 403: Permission denied";
    }

    void exitStatus()
    {
        QFETCH(QString, scenario);
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, says);
        keepSession();
        arguments.replaceInStrings(QStringLiteral("PNG"), home("out.png"));
        int reads = 0;
        QList<qint64> readAt;
        QElapsedTimer clock;
        clock.start();
        m_google->setHandler([&](const RecordedRequest &request) {
            if (!request.isSeriesRead())
                return shopProd(request);
            const bool cpu = request.metricType().contains(u"cpu/utilizations");
            ++reads;
            readAt.append(clock.elapsed());
            if (scenario == u"403" || (scenario == u"cpu 403" && cpu))
                return FakeResponse::googleError(403, QStringLiteral("Permission denied"));
            if ((scenario == u"429 once" && reads == 1) || scenario == u"429 always")
                return withRetryAfter(FakeResponse::googleError(429, QStringLiteral("Quota exceeded")), "1");
            if (scenario == u"429 for an hour")
                return withRetryAfter(FakeResponse::googleError(429, QStringLiteral("Quota exceeded")), "3600");
            if (scenario == u"503 once" && reads == 1)
                return withRetryAfter(FakeResponse::googleError(503, QStringLiteral("Unavailable")), "1");
            if (scenario == u"500")
                return FakeResponse::googleError(500, QStringLiteral("Internal error"));
            if (scenario == u"silent")
                return FakeResponse::never();
            return shopProd(request);
        });
        if (scenario == u"token 500")
            m_google->enqueue(FakeResponse::html(500, "<html>Internal Server Error</html>"));

        const auto run = runUnchanging(arguments);
        QVERIFY2(run.exitCode == status, run.err.constData());
        if (says.isEmpty())
            QVERIFY2(said(run.err).isEmpty(), run.err.constData());
        else
            QVERIFY2(run.err.contains(says.toUtf8()), run.err.constData());
        if (status == 2)
            QVERIFY(m_google->requests().isEmpty());

        const auto times = cardReads();
        if (scenario == u"429 once" || scenario == u"503 once") {
            // Sent again once, after the second Google asked for.
            QCOMPARE(times.size(), 2);
            QVERIFY2(readAt.at(1) - readAt.at(0) >= 950, qPrintable(QString::number(readAt.at(1) - readAt.at(0))));
            QVERIFY2(run.out.contains("12.5"), run.out.constData());
        }
        if (scenario == u"429 always" || scenario == u"500")
            QCOMPARE(times.size(), 4); // the first try and three more
        if (scenario == u"429 for an hour")
            QCOMPARE(times.size(), 1); // an hour is beyond what a report waits
        if (scenario == u"cpu 403" && arguments.contains(QStringLiteral("--export"))) {
            // What was read is there; what was not is marked where it would be.
            QVERIFY2(run.out.contains("# run.cpu: not read: Google answered 403: Permission denied\r\n"),
                run.out.constData());
            QVERIFY2(run.out.contains("# run.memory: Memory\r\n"), run.out.constData());
        }
        if (scenario == u"cpu 403" && !arguments.contains(QStringLiteral("--export")))
            QVERIFY(!QImage(home("out.png")).isNull());
    }

    // JSON marks a panel that could not be read with an "error" member in place of its series.
    void partialJsonMarksTheMissingPanel()
    {
        keepSession();
        m_google->setHandler([](const RecordedRequest &request) {
            if (request.isSeriesRead() && request.metricType().contains(u"cpu/utilizations"))
                return FakeResponse::googleError(403, QStringLiteral("Permission denied"));
            return shopProd(request);
        });
        const auto run = runUnchanging({"--export", "json", "--select", checkout});
        QCOMPARE(run.exitCode, 4);
        const auto panels = QJsonDocument::fromJson(run.out).object().value("panels").toArray();
        QCOMPARE(panels.size(), 6);
        for (const auto &panel : panels) {
            const auto object = panel.toObject();
            const bool cpu = object.value("panel").toString() == u"run.cpu";
            QCOMPARE(object.value("error").toString(),
                cpu ? QStringLiteral("Google answered 403: Permission denied") : QString());
            QCOMPARE(object.contains("series"), !cpu);
        }
    }

    // An answer slower than the window's 30-second slide: a report's window stays where it
    // started, so each query is asked once and its answer exported.
    void slowAnswerIsExportedOnce()
    {
        keepSession();
        m_google->setHandler([](const RecordedRequest &request) {
            auto answer = shopProd(request);
            return request.isSeriesRead() ? answer.after(35s) : answer;
        });
        QElapsedTimer took;
        took.start();
        const auto run = runUnchanging({"--export", "csv", "--select", database}, launcher(), 110'000);
        QVERIFY2(run.exitCode == 0, run.err.constData());
        // Past the 30-second slide: the fake's 35 s is a coarse timer, which may fire up to 5 % early.
        QVERIFY(took.elapsed() > 33'000);
        QSet<QString> metrics;
        for (const auto &read : cardReads()) {
            QVERIFY2(
                !metrics.contains(read.metricType()), qPrintable(read.metricType() + QStringLiteral(" asked again")));
            metrics.insert(read.metricType());
        }
        QCOMPARE(metrics.size(), 5);
        // Five tables, each after its heading.
        QVERIFY2(!run.out.contains("not read"), run.out.constData());
        QCOMPARE(run.out.count("# "), 5);
    }

    // What the window remembered (a comparison in the settings, a preset in the kept session)
    // never reaches a report: it exports exactly what its options say, the defaults otherwise.
    void rememberedStateIsIgnored_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("hours");
        QTest::addColumn<QString>("past");
        QTest::newRow("defaults") << QStringList{} << 6 << "";
        QTest::newRow("as asked") << QStringList{"--preset", "hour1", "--compare", "dayBefore"} << 1 << "a day ago";
        QTest::newRow("the last two hours") << QStringList{"--last", "2h"} << 2 << "";
    }

    void rememberedStateIsIgnored()
    {
        QFETCH(QStringList, options);
        QFETCH(int, hours);
        QFETCH(QString, past);
        {
            QSettings settings(home("config/Nimbrel/Nimbrel.conf"), QSettings::IniFormat);
            settings.setValue("compareWith", "weekBefore");
            settings.setValue("lastComparison", "weekBefore");
        }
        keepSession(WindowPreset::days7);
        const auto run
            = runUnchanging(QStringList{"--export", "json", "--select", checkout, "--panel", "run.requests"} + options);
        QVERIFY2(run.exitCode == 0, run.err.constData());
        const auto panel = QJsonDocument::fromJson(run.out).object().value("panels").toArray().at(0).toObject();
        const auto window = panel.value("window").toObject();
        const auto start = Rfc3339::parse(window.value("start").toString());
        const auto end = Rfc3339::parse(window.value("end").toString());
        QVERIFY(start && end);
        QCOMPARE(start->secsTo(*end), hours * 3600);
        const auto series = panel.value("series").toArray();
        QCOMPARE(series.size(), past.isEmpty() ? 1 : 2);
        if (!past.isEmpty())
            QCOMPARE(series.at(1).toObject().value("name").toString(), "Requests · " + past);
    }

    // Every write is checked: a full disk or a closed standard output is a failure with the
    // system's reason, and --output replaces its file whole or leaves it alone.
    void writesAreChecked_data()
    {
        QTest::addColumn<QString>("redirect");
        QTest::addColumn<QString>("reason");
        QTest::newRow("full disk") << "exec \"$@\" > /dev/full"
                                   << "No space left on device";
        QTest::newRow("closed standard output") << "exec \"$@\" >&-"
                                                << "Bad file descriptor";
    }

    void writesAreChecked()
    {
        QFETCH(QString, redirect);
        QFETCH(QString, reason);
        keepSession();
        const QStringList wrapper{"sh", "-c", redirect, "sh"};
        for (const QStringList &arguments :
            {QStringList{"--export", "csv", "--select", checkout}, QStringList{"--list"}, QStringList{"--help"}}) {
            const auto run = launcher().run(arguments, secrets(), true, wrapper);
            QVERIFY2(run.exitCode == 5, run.err.constData());
            QVERIFY2(run.err.contains(("could not write to standard output: " + reason).toUtf8()), run.err.constData());
        }
    }

    void outputFileIsReplacedWhole()
    {
        keepSession();
        const QString report = home("reports/checkout.csv");
        QDir().mkpath(home("reports"));
        {
            QFile old(report);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("yesterday's report\n");
        }
        // Nothing read: the file is left as it was.
        auto run = runUnchanging({"--export", "csv", "--select", "shop-prod/cloudRun/nope", "--output", report});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(fileBytes(report), QByteArray("yesterday's report\n"));
        // A folder that does not exist: the reason, and nothing made.
        run = runUnchanging({"--export", "csv", "--select", checkout, "--output", home("missing/checkout.csv")});
        QCOMPARE(run.exitCode, 5);
        QVERIFY2(
            run.err.contains(QByteArray("nimbrel: could not write " + home("missing/checkout.csv").toUtf8() + ": ")),
            run.err.constData());
        QVERIFY(!QFileInfo::exists(home("missing")));
        // Read: the file holds the new report and nothing is left beside it.
        run = runUnchanging({"--export", "csv", "--select", checkout, "--panel", "run.requests", "--output", report});
        QVERIFY2(run.exitCode == 0, run.err.constData());
        QVERIFY(run.out.isEmpty());
        QVERIFY(fileBytes(report).startsWith("time (UTC),Requests (per second)\r\n"));
        QCOMPARE(QDir(home("reports")).entryList(QDir::Files | QDir::Hidden), QStringList{"checkout.csv"});
    }

    // Standard output carries only data; --quiet leaves standard error to what went wrong.
    void quietRunsSayNothing()
    {
        keepSession();
        auto run = runUnchanging({"--snapshot", home("out.png"), "--select", checkout});
        QVERIFY2(run.exitCode == 0, run.err.constData());
        QVERIFY(run.out.isEmpty());
        QVERIFY2(said(run.err).startsWith(QByteArray("nimbrel: snapshot: " + home("out.png").toUtf8() + " after ")),
            run.err.constData());
        run = runUnchanging({"--snapshot", home("out.png"), "--select", checkout, "--quiet"});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.out.isEmpty());
        QVERIFY2(said(run.err).isEmpty(), run.err.constData());
    }

    // Google refuses to bill the project: the report reads it unbilled, says so in one line and
    // keeps it to itself (the workspace is not told).
    void billingFallbackIsOneLine()
    {
        m_google->setHandler([](const RecordedRequest &request) {
            if (request.hasHeader("X-Goog-User-Project"))
                return FakeResponse::googleError(
                    403, QStringLiteral("Caller does not have required permission to use project shop-prod."));
            return shopProd(request);
        });
        const auto run = runUnchanging({"--export", "csv", "--select", checkout, "--panel", "run.requests"});
        QVERIFY2(run.exitCode == 0, run.err.constData());
        QCOMPARE(said(run.err).count('\n'), 1);
        QVERIFY2(run.err.contains("nimbrel: Google refused to bill the reads of shop-prod to it"), run.err.constData());
    }

    // A list of what can be asked for, from the kept session without waiting for discovery.
    void listsProjectsResourcesAndPanels()
    {
        keepSession();
        m_google->setHandler([](const RecordedRequest &request) { return shopProd(request).after(150ms); });
        auto run = runUnchanging({"--list"});
        QVERIFY2(run.exitCode == 0, run.err.constData());
        QCOMPARE(run.out,
            QByteArray("shop-prod (sre@example.com): 2 resources, as the last session found them\n"
                       "  shop-prod/cloudRun/checkout: run.requests run.errors5xx run.latency run.instances run.cpu "
                       "run.memory\n"
                       "  shop-prod/cloudSQL/orders-db: pg.transactions pg.connections sql.cpu sql.memory sql.disk\n"));
        QVERIFY(m_google->requestsWhere(&RecordedRequest::isProbe).size() < 8);

        run = runUnchanging({"--list", "--json"});
        QCOMPARE(run.exitCode, 0);
        const auto project = QJsonDocument::fromJson(run.out).object().value("projects").toArray().at(0).toObject();
        QCOMPARE(project.value("project").toString(), "shop-prod");
        QCOMPARE(project.value("resourcesFrom").toString(), "kept session");
        const auto resource = project.value("resources").toArray().at(1).toObject();
        QCOMPARE(resource.value("id").toString(), database);
        QCOMPARE(resource.value("panels").toArray().first().toString(), "pg.transactions");
    }

    // A service-account key on a machine without any keyring or saved project: the report signs
    // its assertion, Google (strict) checks it, and the key appears nowhere.
    void serviceAccountWithoutAKeyring_data()
    {
        QTest::addColumn<bool>("fromEnvironment");
        QTest::newRow("--credentials") << false;
        QTest::newRow("GOOGLE_APPLICATION_CREDENTIALS") << true;
    }

    void serviceAccountWithoutAKeyring()
    {
        QFETCH(bool, fromEnvironment);
        QFile::remove(home("data/Nimbrel/workspace.json"));
        const auto keys = TestKeys::generate();
        const QString key = serviceAccountFile(keys, keys);
        auto launch = launcher();
        QStringList arguments{"--export", "csv", "--select", checkout, "--panel", "run.requests"};
        if (fromEnvironment)
            launch.setVariable("GOOGLE_APPLICATION_CREDENTIALS", key);
        else
            arguments += {"--credentials", key};
        const auto run = launch.run(arguments, {}, false);
        QVERIFY2(run.exitCode == 0, run.err.constData());
        QVERIFY(run.out.contains("12.5"));
        QVERIFY2(
            run.err.contains(QByteArray("nimbrel: reading Google as " + serviceAccount.toUtf8())), run.err.constData());
        // Google saw a proper assertion: its account, this endpoint, monitoring only, one hour.
        QCOMPARE(m_google->oauth().acceptedAssertions().size(), 1);
        const auto claims = m_google->oauth().acceptedAssertions().constFirst();
        QCOMPARE(claims.value("iss").toString(), serviceAccount);
        QCOMPARE(claims.value("aud").toString(), m_google->url().toString() + "/token");
        QCOMPARE(claims.value("scope").toString(), "https://www.googleapis.com/auth/monitoring.read");
        QCOMPARE(claims.value("exp").toInteger() - claims.value("iat").toInteger(), 3600);
        for (const auto &request : cardReads())
            QVERIFY(request.header("Authorization").startsWith("Bearer ya29.fake-"));
        const QByteArray keyLine = keys.privatePem.split('\n').at(1);
        QVERIFY(!run.out.contains(keyLine) && !run.err.contains(keyLine));
        QVERIFY(!QFileInfo::exists(home("data/Nimbrel/workspace.json")));
    }

    // Google refuses what it should: a key it does not know the signature of; a consent it revoked.
    void refusedCredentials()
    {
        const auto signer = TestKeys::generate();
        const auto other = TestKeys::generate();
        const QString key = serviceAccountFile(signer, other);
        auto run = launcher().run({"--export", "csv", "--select", checkout, "--credentials", key}, {}, false);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(
                     QByteArray("Google refused the credentials in " + key.toUtf8() + ": Invalid JWT Signature.")),
            run.err.constData());
        QVERIFY(cardReads().isEmpty());

        const QString consent = home("consent.json");
        QFile file(consent);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(QJsonObject{{"type", "authorized_user"}, {"client_id", clientID},
                                     {"client_secret", clientSecret}, {"refresh_token", "1//revoked"}})
                       .toJson());
        file.close();
        run = launcher().run({"--export", "csv", "--select", checkout, "--credentials", consent}, {}, false);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains("Token has been expired or revoked."), run.err.constData());
    }

    // A user's consent in a file (as gcloud writes it) reads like the account itself.
    void authorizedUserFile()
    {
        keepSession();
        const QString consent = home("consent.json");
        QFile file(consent);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(QJsonObject{{"type", "authorized_user"}, {"client_id", clientID},
                                     {"client_secret", clientSecret}, {"refresh_token", refreshToken}})
                       .toJson());
        file.close();
        QFile::setPermissions(consent, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const auto run = launcher().run(
            {"--export", "csv", "--select", checkout, "--panel", "run.requests", "--credentials", consent}, {}, false);
        QVERIFY2(run.exitCode == 0, run.err.constData());
        QVERIFY(!run.err.contains("warning"));
        QVERIFY(!run.err.contains(clientSecret.toUtf8()) && !run.err.contains(refreshToken.toUtf8()));
    }

    // A key others can read is used, with a warning that says how to fix it.
    void credentialsReadableByOthersAreWarnedOf()
    {
        const auto keys = TestKeys::generate();
        const QString key = serviceAccountFile(keys, keys,
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        const auto run = launcher().run(
            {"--export", "csv", "--select", checkout, "--panel", "run.requests", "--credentials", key, "--quiet"}, {},
            false);
        QVERIFY2(run.exitCode == 0, run.err.constData());
        QCOMPARE(run.err,
            "nimbrel: warning: other users of this machine can read the credentials in " + key.toUtf8()
                + "; make it readable by its owner only (chmod 600)\n");
    }

    // A keyring nobody unlocked says so, instead of calling the account signed out.
    void lockedKeyringIsNamed()
    {
        keepSession();
        auto launch = launcher();
        launch.setKeyringLocked(true);
        const auto run = launch.run({"--export", "csv", "--select", checkout, "--panel", "run.requests"}, secrets());
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains("nimbrel: Requests: The system keychain could not read the secret: the keyring is "
                                  "locked"),
            run.err.constData());
        QVERIFY(!run.err.contains("is not signed in"));
        QVERIFY(cardReads().isEmpty());
    }

    // Without a session bus (cron outside the user's session) no keyring can answer: said so.
    void unreachableKeyringIsNamed()
    {
        keepSession();
        const auto run
            = launcher().run({"--export", "csv", "--select", checkout, "--panel", "run.requests"}, {}, false);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains("nimbrel: Requests: The system keychain could not read the secret: no keyring is "
                                  "reachable: this process has no D-Bus session bus."),
            run.err.constData());
        QVERIFY(cardReads().isEmpty());
    }

    // Under cron there is no XDG_RUNTIME_DIR: nothing is said about it.
    void noRuntimeFolderNoise()
    {
        auto launch = launcher();
        launch.unsetVariable("XDG_RUNTIME_DIR");
        const auto run = launch.run({"--demo", "--snapshot", home("demo.png"), "--quiet"}, {}, false);
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.err.isEmpty(), run.err.constData());
    }

    // A date alone is 00:00 UTC wherever the report runs.
    void dateOnlyRangeIsUTC_data()
    {
        QTest::addColumn<QString>("zone");
        QTest::newRow("UTC") << "UTC";
        QTest::newRow("Auckland") << "Pacific/Auckland";
        QTest::newRow("New York") << "America/New_York";
    }

    void dateOnlyRangeIsUTC()
    {
        QFETCH(QString, zone);
        auto launch = launcher();
        launch.setVariable("TZ", zone);
        const auto run = launch.run({"--demo", "--export", "json", "--select", "demo-shop-prod/cloudRun/checkout-api",
                                        "--panel", "run.requests", "--range", "2026-12-10/2026-12-11"},
            {}, false);
        QVERIFY2(run.exitCode == 0, run.err.constData());
        const auto window
            = QJsonDocument::fromJson(run.out).object().value("panels").toArray().at(0).toObject().value("window");
        QCOMPARE(window.toObject().value("start").toString(), "2026-12-10T00:00:00Z");
        QCOMPARE(window.toObject().value("end").toString(), "2026-12-11T00:00:00Z");
    }

    // --tz adds each instant in that zone beside the UTC one.
    void timeZoneColumn()
    {
        const auto run
            = launcher().run({"--demo", "--export", "csv", "--select", "demo-shop-prod/cloudRun/checkout-api",
                                 "--panel", "run.requests", "--range", "2026-12-10/2026-12-11", "--tz", "Asia/Tokyo"},
                {}, false);
        QVERIFY2(run.exitCode == 0, run.err.constData());
        const auto lines = run.out.split('\n');
        QCOMPARE(lines.at(0), QByteArray("time (UTC),time (Asia/Tokyo),Requests (per second)\r"));
        QVERIFY2(lines.at(1).startsWith("2026-12-10T00:00:00Z,2026-12-10T09:00:00+09:00,"), lines.at(1).constData());
    }
};

QTEST_GUILESS_MAIN(TestHeadless)
#include "tst_headless.moc"
