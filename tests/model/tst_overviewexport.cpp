// What `nimbrel --export csv|json --select <project>` prints: the overview of the demo project,
// and of a real project read end to end through the app's own source (token, billing) from the
// strict fake Google: its discovery, then one grouped request per headline and window.
#include "FakeOverview.h"
#include "ModelFixture.h"
#include "export/OverviewExport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace nbr;
using namespace nbr::test;

class TestOverviewExport : public QObject
{
    Q_OBJECT

    std::unique_ptr<ModelFixture> f;

private Q_SLOTS:
    void init() { f = std::make_unique<ModelFixture>(); }
    void cleanup() { f.reset(); }

    void demoProject()
    {
        auto model = f->makeDemoModel();
        const auto csv = OverviewExport::run(
            *model, {QStringLiteral("demo-shop-prod")}, PanelExport::Format::csv, std::chrono::seconds(30));
        QCOMPARE(csv.problems, QStringList());
        QCOMPARE(csv.exitCode, 0);
        const auto lines = csv.output.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 1 + 3 * 2 + 9);
        for (const auto &line : lines.mid(1))
            QVERIFY2(!line.contains(QStringLiteral(",,,,")), qPrintable(line)); // every value is there

        const auto json = OverviewExport::run(
            *model, {QStringLiteral("demo-shop-prod")}, PanelExport::Format::json, std::chrono::seconds(30));
        QCOMPARE(json.exitCode, 0);
        const auto document = QJsonDocument::fromJson(json.output.toUtf8()).object();
        QCOMPARE(document.value(u"kinds").toArray().size(), 6);
        QCOMPARE(document.value(u"window").toObject().value(u"alignmentSeconds").toInt(), 60);
    }

    void projectNotInTheWorkspace()
    {
        auto model = f->makeModel();
        model->projects()->addDemoProject();
        const auto result = OverviewExport::run(*model, {QStringLiteral("elsewhere"), QStringLiteral("demo-shop-prod")},
            PanelExport::Format::csv, std::chrono::seconds(30));
        QCOMPARE(result.exitCode, 1);
        QCOMPARE(result.problems, QStringList{QStringLiteral("the project elsewhere is not in the workspace")});
        QVERIFY(result.output.contains(QStringLiteral("demo-shop-prod,cloudRun,checkout-api,")));
    }

    void realProjectThroughTheFakeGoogle()
    {
        f->storeSignedIn(QStringLiteral("ops@example.com"), QStringLiteral("1//r"));
        f->folder.write(QStringLiteral("Nimbrel/workspace.json"),
            R"({"projects":[{"projectID":"shop-prod","account":"ops@example.com","readBilling":"app"}]})");
        FakeOverview data;
        const QDateTime end = f->now;
        for (const auto &[name, requests] : {std::pair{"checkout", 12.0}, std::pair{"web", 3.0}}) {
            FakeSeries count{QStringLiteral("run.googleapis.com/request_count"), QStringLiteral("cloud_run_revision"),
                {{QStringLiteral("service_name"), QString::fromLatin1(name)}},
                {{QStringLiteral("response_code_class"), QStringLiteral("2xx")}}, {}};
            FakeSeries instances{QStringLiteral("run.googleapis.com/container/instance_count"),
                QStringLiteral("cloud_run_revision"), {{QStringLiteral("service_name"), QString::fromLatin1(name)}}, {},
                {}};
            for (int minute = 0; minute <= 60; ++minute) {
                const auto at = end.addSecs(-60 * minute);
                count.points.append({at, requests});
                count.points.append({at.addDays(-1), requests / 4});
                instances.points.append({at, 2});
            }
            data.add(QStringLiteral("shop-prod"), count);
            data.add(QStringLiteral("shop-prod"), instances);
        }
        f->google.setHandler(data.handler());
        auto model = f->makeModel();
        model->time()->setPreset(WindowPreset::hour1);
        const auto result = OverviewExport::run(
            *model, {QStringLiteral("shop-prod")}, PanelExport::Format::csv, std::chrono::seconds(30));
        QCOMPARE(result.problems, QStringList());
        QCOMPARE(result.exitCode, 0);
        const auto lines = result.output.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 1 + 2 * 2);
        QVERIFY2(lines[1].startsWith(QStringLiteral("shop-prod,cloudRun,checkout,,Requests,per second,")),
            qPrintable(lines[1]));
        QVERIFY2(lines[1].endsWith(QStringLiteral(",12,3,300,Unusual rise")), qPrintable(lines[1]));
        // Nothing answered for server errors: a line of zeros, as the card draws it.
        QVERIFY2(lines[2].endsWith(QStringLiteral(",0,0,,")), qPrintable(lines[2]));

        int grouped = 0;
        for (const auto &request : f->google.requests()) {
            if (request.path.startsWith("/v3/") && request.queryNames().contains("aggregation.groupByFields")) {
                ++grouped;
                QCOMPARE(
                    request.queryValue("aggregation.groupByFields"), QStringLiteral("resource.label.service_name"));
                QVERIFY(request.header("Authorization").startsWith("Bearer "));
            }
        }
        QCOMPARE(grouped, 4);
    }
};

QTEST_GUILESS_MAIN(TestOverviewExport)
#include "tst_overviewexport.moc"
