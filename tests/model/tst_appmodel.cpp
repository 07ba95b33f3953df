#include "ModelFixture.h"
#include "sources/BillingFallbackSource.h"
#include "sources/GoogleMonitoringSource.h"
#include "storage/SessionCache.h"
#include "storage/WorkspaceStore.h"
#include "values/Instant.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace nbr;
using namespace nbr::test;

namespace {
const QString account = QStringLiteral("ops@example.com");

QStringList projectIDsIn(const QJsonObject &file)
{
    QStringList ids;
    for (const auto &entry : file.value(u"projects").toArray())
        ids.append(entry.toObject().value(u"projectID").toString());
    return ids;
}

// Answers every discovery probe of the project with one Cloud Run service named after the project.
FakeResponse oneService(const RecordedRequest &request)
{
    if (!request.queryValue("filter").contains(u"run.googleapis.com"))
        return FakeResponse::json({});
    const auto project = QString::fromUtf8(request.path).section(u'/', 3, 3);
    const QJsonObject series{{"resource",
        QJsonObject{{"labels", QJsonObject{{"service_name", QString(project + QStringLiteral("-svc"))}}}}}};
    return FakeResponse::json({{"timeSeries", QJsonArray{series}}});
}

// Token endpoint for every account: a fresh access token.
bool isTokenRequest(const RecordedRequest &request)
{
    return request.path == "/token";
}
} // namespace

class TestAppModel : public QObject
{
    Q_OBJECT

    std::unique_ptr<ModelFixture> f;

    // A workspace file with real projects (read with `account`) before the model starts.
    void seedWorkspace(const QStringList &projects)
    {
        Workspace workspace;
        for (const auto &project : projects)
            workspace.projects.append(ProjectEntry(project, account));
        WorkspaceStore::save(workspace, f->workspacePath());
    }

    void serveGoogle()
    {
        f->storeSignedIn(account, QStringLiteral("1//refresh"));
        f->google.setHandler([](const RecordedRequest &request) {
            if (isTokenRequest(request))
                return FakeResponse::json({{"access_token", "ya29.t"}, {"expires_in", 3600}});
            return oneService(request);
        });
    }

    int monitoringRequests() const
    {
        int count = 0;
        for (const auto &request : f->google.requests())
            count += request.path.startsWith("/v3/");
        return count;
    }

private Q_SLOTS:
    void init() { f = std::make_unique<ModelFixture>(); }
    void cleanup() { f.reset(); }

    void firstLaunch()
    {
        auto model = f->makeModel();
        QVERIFY(model->projects()->workspace().projects.isEmpty());
        QCOMPARE(model->projects()->workspaceWarning(), std::nullopt);
        QCOMPARE(model->time()->preset(), WindowPreset::hours6);
        QCOMPARE(model->time()->now(), f->now);
        QVERIFY(!QFileInfo::exists(f->workspacePath())); // nothing written until the first change
        model->projects()->addDemoProject();
        QCOMPARE(projectIDsIn(f->workspaceFile()), QStringList{"demo-shop-prod"});
    }

    void unreadableWorkspaceMovedAside()
    {
        f->folder.write(QStringLiteral("Nimbrel/workspace.json"), "{ not json");
        auto model = f->makeModel();
        QCOMPARE(model->projects()->workspaceWarning(),
            QStringLiteral("Your saved workspace could not be read, so the app started with an empty one. The old "
                           "file was kept as workspace.unreadable-2026-03-02-100000.json, in the same folder."));
        QVERIFY(!model->projects()->isSaveBlocked());
        model->projects()->addDemoProject();
        QCOMPARE(projectIDsIn(f->workspaceFile()), QStringList{"demo-shop-prod"});
    }

    void unreadableWorkspaceStuckInPlace()
    {
        f->folder.write(QStringLiteral("Nimbrel/workspace.unreadable-2026-03-02-100000.json"), "earlier");
        f->folder.write(QStringLiteral("Nimbrel/workspace.json"), "{ not json");
        auto model = f->makeModel();
        QCOMPARE(model->projects()->workspaceWarning(),
            QStringLiteral("Your saved workspace could not be read, and it could not be moved aside either. To "
                           "keep it safe, changes will not be saved until the app is restarted. The file is at ")
                + f->workspacePath() + u'.');
        QVERIFY(model->projects()->isSaveBlocked());
        model->projects()->addDemoProject();
        QCOMPARE(model->projects()->workspace().projects.size(), 1);
        QCOMPARE(f->folder.read(QStringLiteral("Nimbrel/workspace.json")), QByteArray("{ not json"));
    }

    void startTwiceDiscoversOnce()
    {
        serveGoogle();
        seedWorkspace({"shop-prod", "shop-dev"});
        auto model = f->makeModel();
        QSignalSpy discovering(model->projects(), &ProjectsModel::discoveringChanged);
        model->start();
        model->start();
        QCOMPARE(model->projects()->discovering(), (QSet<QString>{"shop-prod", "shop-dev"}));
        QCOMPARE(model->findChildren<QTimer *>().size(), 1);
        QTRY_VERIFY(model->projects()->discovering().isEmpty());
        QCOMPARE(monitoringRequests(), 16); // eight probes each, once
        QCOMPARE(model->projects()->resources().value("shop-dev").constFirst().name, QStringLiteral("shop-dev-svc"));
        QVERIFY(model->projects()->resource(QStringLiteral("shop-prod/cloudRun/shop-prod-svc")));
    }

    // A project added before the window starts the model (the demo-only mode) is discovered
    // once, not again by the start.
    void startLeavesARunningDiscovery()
    {
        serveGoogle();
        seedWorkspace({"shop-prod"});
        auto model = f->makeModel();
        model->projects()->addProject(QStringLiteral("shop-dev"), account);
        model->start();
        QTRY_VERIFY(model->projects()->discovering().isEmpty());
        QCOMPARE(monitoringRequests(), 16); // eight probes for each project, once
    }

    // The next launch shows what this one discovered, selected and chose, before its own
    // discovery ends; that discovery's result then replaces the kept list.
    void sessionIsKeptForTheNextLaunch()
    {
        serveGoogle();
        seedWorkspace({"shop-prod"});
        auto env = f->environment();
        env.sessionPath = f->folder.path(QStringLiteral("cache/Nimbrel/session.json"));
        const QString service = QStringLiteral("shop-prod/cloudRun/shop-prod-svc");
        {
            AppModel first(env);
            first.start();
            QTRY_VERIFY(first.projects()->discovering().isEmpty());
            first.projects()->setSelection(service);
            first.time()->setPreset(WindowPreset::day1);
        } // written when the model goes, if not before

        // Google now lists another service, slowly.
        f->google.setHandler([](const RecordedRequest &request) {
            if (isTokenRequest(request))
                return FakeResponse::json({{"access_token", "ya29.t"}, {"expires_in", 3600}});
            if (!request.queryValue("filter").contains(u"run.googleapis.com"))
                return FakeResponse::json({}).after(std::chrono::milliseconds(20));
            const QJsonObject series{{"resource", QJsonObject{{"labels", QJsonObject{{"service_name", "renamed"}}}}}};
            return FakeResponse::json({{"timeSeries", QJsonArray{series}}}).after(std::chrono::milliseconds(20));
        });
        AppModel second(env);
        QCOMPARE(second.projects()->selection(), service);
        QCOMPARE(second.time()->preset(), WindowPreset::day1);
        QVERIFY(second.projects()->resource(service));
        QCOMPARE(second.projects()->discoveryErrors().size(), 0);
        second.start();
        QVERIFY(second.projects()->discovering().contains(QStringLiteral("shop-prod"))); // shown while it is refreshed
        QVERIFY(second.projects()->resource(service));
        QTRY_VERIFY(second.projects()->discovering().isEmpty());
        QVERIFY(!second.projects()->resource(service)); // gone, as any vanished resource
        QVERIFY(second.projects()->resource(QStringLiteral("shop-prod/cloudRun/renamed")));
        const auto kept
            = [&] { return SessionCache::load(env.sessionPath).projects.value(QStringLiteral("shop-prod")).resources; };
        QTRY_COMPARE(kept().value(0).name, QStringLiteral("renamed"));
        QCOMPARE(kept().size(), 1);
    }

    // Every page the last session showed comes back, as long as there is something to show: a
    // page of a project still in the workspace, or a page of every project.
    void keptPagesComeBack_data()
    {
        QTest::addColumn<QString>("kept");
        QTest::addColumn<bool>("shown");
        QTest::newRow("alerts") << "@alerts" << true;
        QTest::newRow("all projects") << "@all" << true;
        QTest::newRow("a project's overview") << "shop-prod" << true;
        QTest::newRow("a project's health") << "shop-prod/health" << true;
        QTest::newRow("a kept resource") << "shop-prod/cloudRun/svc" << true;
        QTest::newRow("a resource not kept") << "shop-prod/cloudRun/other" << false;
        QTest::newRow("a project removed since") << "shop-dev" << false;
        QTest::newRow("its health") << "shop-dev/health" << false;
        QTest::newRow("no page") << "@nothing" << false;
    }

    void keptPagesComeBack()
    {
        QFETCH(QString, kept);
        QFETCH(bool, shown);
        seedWorkspace({"shop-prod"});
        SessionCache cache;
        cache.projects.insert(QStringLiteral("shop-prod"),
            {account, {Resource(ResourceKind::cloudRun, QStringLiteral("shop-prod"), QStringLiteral("svc"))}});
        cache.selection = kept;
        auto env = f->environment();
        env.sessionPath = f->folder.path(QStringLiteral("cache/session.json"));
        cache.save(env.sessionPath);
        AppModel model(env);
        QCOMPARE(model.projects()->selection(), shown ? std::optional(kept) : std::nullopt);
    }

    // A kept session that cannot be used is no session: nothing shown from it, nothing reported.
    void unusableSessionsAreIgnored_data()
    {
        QTest::addColumn<QByteArray>("file");
        const QByteArray resource
            = R"({"kind":"cloudRun","project":"shop-prod","name":"svc","matchValue":"svc","labels":{}})";
        QTest::newRow("not JSON") << QByteArray("{\"version\": 1, \"proj");
        QTest::newRow("another format") << QByteArray(
            R"({"version":2,"projects":{"shop-prod":{"account":"ops@example.com","resources":[)" + resource + "]}}}");
        QTest::newRow("no format") << QByteArray(
            R"({"projects":{"shop-prod":{"account":"ops@example.com","resources":[)" + resource + "]}}}");
        QTest::newRow("another account") << QByteArray(
            R"({"version":1,"projects":{"shop-prod":{"account":"other@example.com","resources":[)" + resource + "]}}}");
        QTest::newRow("filed under another project") << QByteArray(
            R"({"version":1,"projects":{"shop-prod":{"account":"ops@example.com","resources":[{"kind":"cloudRun","project":"elsewhere","name":"svc","matchValue":"svc","labels":{}}]}}})");
        QTest::newRow("unknown kind") << QByteArray(
            R"({"version":1,"projects":{"shop-prod":{"account":"ops@example.com","resources":[{"kind":"mainframe","project":"shop-prod","name":"svc","matchValue":"svc","labels":{}}]}}})");
    }

    void unusableSessionsAreIgnored()
    {
        QFETCH(QByteArray, file);
        seedWorkspace({"shop-prod"});
        f->folder.write(QStringLiteral("cache/session.json"), file);
        auto env = f->environment();
        env.sessionPath = f->folder.path(QStringLiteral("cache/session.json"));
        AppModel model(env);
        QVERIFY(model.projects()->resources().isEmpty());
        QCOMPARE(model.projects()->workspaceWarning(), std::nullopt);
        QCOMPARE(model.projects()->discoveryErrors().size(), 0);
    }

    void tickMovesNowAndRetriesAfterFiveMinutes()
    {
        f->storeSignedIn(account, QStringLiteral("1//refresh"));
        f->google.setHandler([](const RecordedRequest &request) {
            if (isTokenRequest(request))
                return FakeResponse::json({{"access_token", "ya29.t"}});
            return FakeResponse::googleError(500, QStringLiteral("backend error"));
        });
        seedWorkspace({"shop-prod"});
        auto model = f->makeModel();
        model->start();
        QTRY_VERIFY(model->projects()->discovering().isEmpty());
        QCOMPARE(model->projects()->discoveryErrors().value("shop-prod"),
            QStringLiteral("Google answered 500: backend error"));
        const int before = monitoringRequests();

        f->now = f->now.addSecs(290);
        model->tick();
        QCOMPARE(model->time()->now(), f->now);
        QVERIFY(model->projects()->discovering().isEmpty());
        QCOMPARE(monitoringRequests(), before);

        f->now = f->now.addSecs(30); // 320 s after the failed attempt began
        model->tick();
        QVERIFY(model->projects()->discovering().contains("shop-prod"));
        QVERIFY(!model->projects()->discoveryErrors().contains(
            "shop-prod")); // the old error goes as the new attempt starts
        QTRY_VERIFY(model->projects()->discovering().isEmpty());
        QCOMPARE(monitoringRequests(), before + 8);
    }

    void addProjectNormalises_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("added"); // empty: nothing added
        QTest::newRow("blanks, capitals, line break") << "  My-Project-123\n"
                                                      << "my-project-123";
        QTest::newRow("domain scoped") << "org-a:my-project"
                                       << "org-a:my-project";
        QTest::newRow("too short, leading digit") << "12345"
                                                  << "";
        QTest::newRow("31 letters") << QString(31, u'a') << "";
    }

    void addProjectNormalises()
    {
        QFETCH(QString, text);
        QFETCH(QString, added);
        serveGoogle();
        auto model = f->makeModel();
        model->projects()->addProject(text, account);
        if (added.isEmpty()) {
            QVERIFY(model->projects()->workspace().projects.isEmpty());
            QVERIFY(model->projects()->discovering().isEmpty());
            QVERIFY(!QFileInfo::exists(f->workspacePath()));
            return;
        }
        QCOMPARE(model->projects()->workspace().projects, QList<ProjectEntry>{ProjectEntry(added, account)});
        QVERIFY(model->projects()->discovering().contains(added));
        QCOMPARE(projectIDsIn(f->workspaceFile()), QStringList{added});
        QTRY_VERIFY(model->projects()->discovering().isEmpty());
        // A second add, with another account, changes nothing and discovers nothing.
        const int before = monitoringRequests();
        model->projects()->addProject(added, QStringLiteral("other@example.com"));
        QCOMPARE(model->projects()->workspace().projects.constFirst().account, account);
        QVERIFY(model->projects()->discovering().isEmpty());
        QCOMPARE(monitoringRequests(), before);
    }

    void demoProjectAndSelection()
    {
        auto model = f->makeModel();
        model->projects()->addDemoProject();
        model->projects()->addDemoProject();
        QCOMPARE(model->projects()->workspace().projects.size(), 1);
        QVERIFY(model->projects()->workspace().projects.constFirst().isDemo());
        QCOMPARE(model->projects()->selection(), QStringLiteral("demo-shop-prod/cloudRun/checkout-api"));
        // Not there until the demo discovery answers.
        QCOMPARE(model->projects()->resource(*model->projects()->selection()), std::nullopt);
        QTRY_VERIFY(model->projects()->discovering().isEmpty());
        QCOMPARE(model->projects()->resources().value("demo-shop-prod").size(), 12);
        QCOMPARE(model->projects()->resource(*model->projects()->selection())->name, QStringLiteral("checkout-api"));
        QCOMPARE(model->projects()->resource(QString()), std::nullopt);
    }

    void removingKeepsOtherSelections()
    {
        serveGoogle();
        auto model = f->makeModel();
        model->projects()->addProject(QStringLiteral("my-project"), account);
        model->projects()->addProject(QStringLiteral("my-project-2"), account);
        QTRY_VERIFY(model->projects()->discovering().isEmpty());
        model->projects()->setSelection(QStringLiteral("my-project-2/cloudRun/my-project-2-svc"));
        model->projects()->removeProject(QStringLiteral("my-project"));
        QCOMPARE(model->projects()->selection(), QStringLiteral("my-project-2/cloudRun/my-project-2-svc"));
        QVERIFY(!model->projects()->resources().contains("my-project"));
        QCOMPARE(projectIDsIn(f->workspaceFile()), QStringList{"my-project-2"});
        model->projects()->removeProject(QStringLiteral("my-project-2"));
        QCOMPARE(model->projects()->selection(), std::nullopt);
        QCOMPARE(projectIDsIn(f->workspaceFile()), QStringList{});
    }

    // Removing a project leaves none of its pages selected, and only its own.
    void removingTakesTheProjectsPages_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<bool>("kept");
        QTest::newRow("its overview") << "my-project" << false;
        QTest::newRow("its health") << "my-project/health" << false;
        QTest::newRow("its resource") << "my-project/cloudRun/my-project-svc" << false;
        QTest::newRow("another's overview") << "my-project-2" << true;
        QTest::newRow("another's health") << "my-project-2/health" << true;
        QTest::newRow("alerts") << "@alerts" << true;
        QTest::newRow("all projects") << "@all" << true;
    }

    void removingTakesTheProjectsPages()
    {
        QFETCH(QString, selected);
        QFETCH(bool, kept);
        auto model = f->makeModel();
        model->projects()->addProject(QStringLiteral("my-project"), account);
        model->projects()->addProject(QStringLiteral("my-project-2"), account);
        model->projects()->setSelection(selected);
        model->projects()->removeProject(QStringLiteral("my-project"));
        QCOMPARE(model->projects()->selection(), kept ? std::optional(selected) : std::nullopt);
    }

    void discoveryEndingAfterRemoval()
    {
        auto model = f->makeModel();
        model->projects()->addDemoProject();
        model->projects()->removeProject(DemoSource::projectID);
        QVERIFY(model->projects()->discovering().contains(DemoSource::projectID));
        QTRY_VERIFY(model->projects()->discovering().isEmpty());
        QVERIFY(!model->projects()->resources().contains(DemoSource::projectID));
        QVERIFY(!model->projects()->discoveryErrors().contains(DemoSource::projectID));
    }

    void failedRediscoveryKeepsResources()
    {
        serveGoogle();
        auto model = f->makeModel();
        model->projects()->addProject(QStringLiteral("shop-prod"), account);
        QTRY_VERIFY(model->projects()->discovering().isEmpty());
        f->google.setHandler([](const RecordedRequest &request) {
            return isTokenRequest(request) ? FakeResponse::json({{"access_token", "t"}})
                                           : FakeResponse::googleError(503, QStringLiteral("unavailable"));
        });
        model->projects()->rediscover(QStringLiteral("shop-prod"));
        QTRY_VERIFY(model->projects()->discovering().isEmpty());
        QCOMPARE(model->projects()->resources().value("shop-prod").size(), 1);
        QCOMPARE(model->projects()->discoveryErrors().value("shop-prod"),
            QStringLiteral("Google answered 503: unavailable"));
    }

    void setReadBillingSavesTwice()
    {
        // A folder where the workspace file should be makes every save fail and log: one line per write.
        auto model = f->makeModel();
        model->projects()->addDemoProject();
        model->projects()->addProject(QStringLiteral("shop-prod"), account);
        QVERIFY(QFile::remove(f->workspacePath()));
        QVERIFY(QDir().mkpath(f->workspacePath()));
        const QRegularExpression line(QStringLiteral("^Could not save workspace: "));
        QTest::ignoreMessage(QtWarningMsg, line);
        QTest::ignoreMessage(QtWarningMsg, line);
        model->projects()->setReadBilling(ReadBilling::project, QStringLiteral("shop-prod"));
        QCOMPARE(model->projects()->workspace().projects[1].readBilling, ReadBilling::project);
        QVERIFY(model->projects()->discovering().contains("shop-prod"));

        // Back to automatic stores no choice; an unknown project changes nothing.
        QVERIFY(QDir().rmdir(f->workspacePath()));
        model->projects()->setReadBilling(ReadBilling::automatic, QStringLiteral("shop-prod"));
        QVERIFY(!f->workspaceFile().value(u"projects").toArray()[1].toObject().contains(u"readBilling"));
        const auto before = model->projects()->workspace();
        model->projects()->setReadBilling(ReadBilling::app, QStringLiteral("nope-project"));
        QCOMPARE(model->projects()->workspace(), before);
        QVERIFY(!model->projects()->discovering().contains("nope-project"));
    }

    void sourceTable()
    {
        auto model = f->makeModel();
        model->projects()->addDemoProject();
        model->projects()->addProject(QStringLiteral("shop-prod"), account);
        model->projects()->addProject(QStringLiteral("shop-app"), account);
        model->projects()->addProject(QStringLiteral("shop-own"), account);
        model->projects()->setReadBilling(ReadBilling::app, QStringLiteral("shop-app"));
        model->projects()->setReadBilling(ReadBilling::project, QStringLiteral("shop-own"));
        QCOMPARE(model->projects()->source(DemoSource::projectID).get(), &model->demo());
        QCOMPARE(model->projects()->source(QStringLiteral("not-in-workspace")).get(), &model->demo());
        const auto google = [&](const char *id) {
            return std::dynamic_pointer_cast<GoogleMonitoringSource>(
                model->projects()->source(QString::fromLatin1(id)));
        };
        QVERIFY(google("shop-app") && !google("shop-app")->userProject());
        QCOMPARE(google("shop-own")->userProject(), QStringLiteral("shop-own"));
        QVERIFY(
            std::dynamic_pointer_cast<BillingFallbackSource>(model->projects()->source(QStringLiteral("shop-prod"))));

        QCOMPARE(google("shop-app")->userProject(), std::nullopt);
    }

    // A discovery started while another of the same project runs supersedes it: whichever ends
    // first, only the newer one writes its outcome and ends `discovering`.
    void newestDiscoveryWins_data()
    {
        QTest::addColumn<bool>("olderEndsLast");
        QTest::newRow("older ends last") << true;
        QTest::newRow("older ends first") << false;
    }

    void newestDiscoveryWins()
    {
        QFETCH(bool, olderEndsLast);
        f->storeSignedIn(account, QStringLiteral("1//refresh"));
        // The older run bills the project (automatic) and fails; the newer one, billed to the app, succeeds.
        const auto slow = std::chrono::milliseconds(olderEndsLast ? 0 : 40);
        const auto slowOlder = std::chrono::milliseconds(olderEndsLast ? 40 : 0);
        f->google.setHandler([&](const RecordedRequest &request) {
            if (request.hasHeader("X-Goog-User-Project"))
                return FakeResponse::googleError(500, QStringLiteral("backend error")).after(slowOlder);
            return oneService(request).after(slow);
        });
        seedWorkspace({"shop-prod"});
        auto model = f->makeModel();
        QSignalSpy ended(model->projects(), &ProjectsModel::discoveryEnded);
        model->start();
        model->projects()->setReadBilling(ReadBilling::app, QStringLiteral("shop-prod"));
        const auto olderRequests = [&] {
            return std::count_if(f->google.requests().cbegin(), f->google.requests().cend(),
                [](const RecordedRequest &request) { return request.hasHeader("X-Goog-User-Project"); });
        };
        if (olderEndsLast) {
            QTRY_VERIFY(model->projects()->discovering().isEmpty());
            QCOMPARE(model->projects()->resources().value("shop-prod").size(), 1);
            QTRY_COMPARE(olderRequests(), 8);
            // The older run's last answer arrives and is dropped.
            QTRY_COMPARE(ended.size(), 2);
            QCOMPARE(ended.constFirst().at(1).toBool(), true);
            QCOMPARE(ended.constLast().at(1).toBool(), false);
        } else {
            QTRY_COMPARE(olderRequests(), 8);
            QTRY_COMPARE(ended.size(), 1);
            QCOMPARE(ended.constFirst().at(1).toBool(), false);
            // The older run is over; the newer one still runs.
            QVERIFY(model->projects()->discovering().contains("shop-prod"));
            QTRY_VERIFY(model->projects()->discovering().isEmpty());
            QCOMPARE(model->projects()->resources().value("shop-prod").size(), 1);
        }
        QCOMPARE(model->projects()->discoveryErrors(), (QHash<QString, QString>{}));
        QVERIFY(model->projects()->discovering().isEmpty());
    }

    void sourcesKeepTheClientTheyWereBuiltWith()
    {
        // No client is registered with the fake here: both clients below must reach it.
        awaitTask(f->keychain.set(QStringLiteral("1//refresh"), account));
        f->google.setHandler([](const RecordedRequest &request) {
            return isTokenRequest(request) ? FakeResponse::json({{"access_token", "t"}, {"expires_in", 1}})
                                           : oneService(request);
        });
        auto model = f->makeModel();
        model->projects()->addProject(QStringLiteral("shop-prod"), account);
        QTRY_VERIFY(model->projects()->discovering().isEmpty());
        model->accounts()->setClient({QStringLiteral("old.apps"), QStringLiteral("old")});
        const auto before = model->projects()->source(QStringLiteral("shop-prod"));
        model->accounts()->setClient({QStringLiteral("new.apps"), QStringLiteral("new")});
        const auto after = model->projects()->source(QStringLiteral("shop-prod"));
        const auto clientOfLastRefresh = [&] {
            QString id;
            for (const auto &request : f->google.requests()) {
                if (isTokenRequest(request))
                    id = QString::fromUtf8(request.body).section(u'&', 0, 0);
            }
            return id;
        };
        // Tokens here live one second minus the minute's margin: every read refreshes.
        awaitTask(before->discover(QStringLiteral("shop-prod")));
        QCOMPARE(clientOfLastRefresh(), QStringLiteral("client_id=old.apps"));
        awaitTask(after->discover(QStringLiteral("shop-prod")));
        QCOMPARE(clientOfLastRefresh(), QStringLiteral("client_id=new.apps"));
    }

    void refusedBilledReadFallsBackForADay()
    {
        f->storeSignedIn(account, QStringLiteral("1//refresh"));
        // Google refuses to bill the project, but reads the same data unbilled.
        f->google.setHandler([](const RecordedRequest &request) {
            if (isTokenRequest(request))
                return FakeResponse::json({{"access_token", "ya29.t"}});
            if (request.hasHeader("X-Goog-User-Project"))
                return FakeResponse::googleError(
                    403, QStringLiteral("Caller does not have permission to use project shop-prod"));
            return oneService(request);
        });
        auto model = f->makeModel();
        model->projects()->addProject(QStringLiteral("shop-prod"), account);
        // Built before the refusal is recorded, as a panel still loading would be.
        const auto lateSource = model->projects()->source(QStringLiteral("shop-prod"));
        QTRY_VERIFY(model->projects()->discovering().isEmpty());
        const auto refusedAt = f->now;
        QCOMPARE(model->projects()->workspace().projects.constFirst().billingFellBackAt, refusedAt);
        QCOMPARE(model->projects()->resources().value("shop-prod").size(), 1);
        QCOMPARE(f->workspaceFile().value(u"projects").toArray()[0].toObject().value(u"billingFellBackAt").toDouble(),
            Instant::toReferenceSeconds(refusedAt));

        // A second refusal a second later does not move the instant.
        f->now = refusedAt.addSecs(1);
        awaitTask(lateSource->discover(QStringLiteral("shop-prod")));
        QCOMPARE(model->projects()->workspace().projects.constFirst().billingFellBackAt, refusedAt);

        const auto google = [&] {
            return std::dynamic_pointer_cast<GoogleMonitoringSource>(
                model->projects()->source(QStringLiteral("shop-prod")));
        };
        f->now = refusedAt.addSecs(86399);
        QVERIFY(google() && !google()->userProject());
        f->now = refusedAt.addSecs(86400);
        QVERIFY(
            std::dynamic_pointer_cast<BillingFallbackSource>(model->projects()->source(QStringLiteral("shop-prod"))));

        // "Look for resources again" tries billing the project again: the instant goes at once, and the
        // refusal that follows records a new one.
        model->projects()->rediscover(QStringLiteral("shop-prod"));
        QCOMPARE(model->projects()->workspace().projects.constFirst().billingFellBackAt, std::nullopt);
        QVERIFY(!f->workspaceFile().value(u"projects").toArray()[0].toObject().contains(u"billingFellBackAt"));
        QTRY_VERIFY(model->projects()->discovering().isEmpty());
        QCOMPARE(model->projects()->workspace().projects.constFirst().billingFellBackAt, f->now);

        // Choosing to bill the project itself: a refusal is then the error, and nothing is recorded.
        model->projects()->setReadBilling(ReadBilling::project, QStringLiteral("shop-prod"));
        QTRY_VERIFY(model->projects()->discovering().isEmpty());
        QVERIFY(model->projects()->discoveryErrors().value("shop-prod").startsWith(u"Google answered 403"));
        QCOMPARE(model->projects()->workspace().projects.constFirst().billingFellBackAt, std::nullopt);
        const auto saved = f->workspaceFile().value(u"projects").toArray()[0].toObject();
        QCOMPARE(saved.value(u"readBilling").toString(), QStringLiteral("project"));
        QVERIFY(!saved.contains(u"billingFellBackAt"));
    }
};

QTEST_GUILESS_MAIN(TestAppModel)
#include "tst_appmodel.moc"
