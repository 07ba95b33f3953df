// What reading alerts costs Google and the app: for 1, 10 and 50 projects against the tests'
// stand-in Google, an hour of the alert schedule on a simulated clock, one poll a minute. Prints
// the requests per project in the minute a project is added and per minute in steady state (mean
// and worst minute), the same while alerts open and close every few minutes, and for projects
// whose alerts may not be read. Three runs each.
#include "FakeAlerting.h"
#include "FakeGoogle.h"
#include "alerts/AlertsModel.h"
#include "sources/GoogleMonitoringSource.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <numeric>

using namespace nbr;
using namespace nbr::test;

namespace {

struct Figures {
    double addedMinute = 0; // requests per project in the first minute
    double steadyMean = 0; // per project per minute, minutes 2..60
    int steadyWorst = 0; // the most any project sent in one minute
};

Figures run(int projects, bool churn, bool refused)
{
    FakeGoogle google;
    FakeAlerting alerting;
    google.setHandler([&](const RecordedRequest &request) { return alerting.answerOr404(request); });
    QNetworkAccessManager network;
    QDateTime now(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC);
    const Clock clock = [&] { return now; };
    QStringList ids;
    for (int p = 0; p < projects; ++p) {
        const QString id = QStringLiteral("project-%1").arg(p);
        ids.append(id);
        for (int a = 0; a < 3; ++a)
            alerting.open(id, QStringLiteral("a%1").arg(a),
                FakeAlerting::resource("cloud_run_revision", {{"service_name", QStringLiteral("svc-%1").arg(a)}}),
                "run.googleapis.com/request_latencies", now.addSecs(-600 * (a + 1)));
        alerting.setPolicies(id, {FakeAlerting::policy(id, "p1", "Latency too high", "CRITICAL", "Roll back.")});
        if (refused)
            alerting.refuse(id, 403, "Permission monitoring.alerts.list denied.");
    }
    AlertsModel model(clock, [&](const QString &) -> std::shared_ptr<MetricsSource> {
        auto token = []() -> QCoro::Task<QString> { co_return QStringLiteral("token"); };
        return std::make_shared<GoogleMonitoringSource>(token, std::nullopt, &network, google.url(), clock);
    });
    model.setProjects(ids);

    const auto settle = [&] {
        if (!QTest::qWaitFor([&] { return !model.isReading(); }, 60000))
            std::fprintf(stderr, "bench_alerts: a poll did not end within a minute\n");
    };
    const auto counts = [&] {
        QList<int> each;
        for (const auto &id : std::as_const(ids))
            each.append(alerting.requestCount(id));
        return each;
    };

    Figures figures;
    model.start(std::chrono::hours(1)); // stepped by hand below
    settle();
    auto before = counts();
    figures.addedMinute = double(std::accumulate(before.cbegin(), before.cend(), 0)) / projects;
    long steadyTotal = 0;
    for (int minute = 1; minute < 60; ++minute) {
        now = now.addSecs(60);
        if (churn && minute % 3 == 0) {
            // An alert opens and another closes in every project every three minutes.
            for (const auto &id : std::as_const(ids)) {
                alerting.open(id, QStringLiteral("churn%1").arg(minute),
                    FakeAlerting::resource("gcs_bucket", {{"bucket_name", "b"}}),
                    "storage.googleapis.com/api/request_count", now.addSecs(-30));
                alerting.close(QStringLiteral("projects/%1/alerts/churn%2").arg(id).arg(minute - 3), now.addSecs(-10));
            }
        }
        model.poll();
        settle();
        const auto after = counts();
        for (qsizetype p = 0; p < after.size(); ++p) {
            const int sent = after[p] - before[p];
            steadyTotal += sent;
            figures.steadyWorst = std::max(figures.steadyWorst, sent);
        }
        before = after;
    }
    figures.steadyMean = double(steadyTotal) / (59.0 * projects);
    return figures;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The notes of the refusing projects are not what is measured.
    QLoggingCategory::setFilterRules(QStringLiteral("nbr.*=false"));
    std::printf("%-28s %8s %12s %12s %12s\n", "scenario", "projects", "added min", "steady/min", "worst min");
    const struct {
        const char *name;
        bool churn;
        bool refused;
    } scenarios[] = {{"steady, 3 open alerts", false, false}, {"an alert opens+closes /3min", true, false},
        {"403: not readable", false, true}};
    for (const auto &scenario : scenarios) {
        for (int projects : {1, 10, 50}) {
            for (int repeat = 0; repeat < 3; ++repeat) {
                const Figures f = run(projects, scenario.churn, scenario.refused);
                std::printf("%-28s %8d %12.2f %12.3f %12d\n", scenario.name, projects, f.addedMinute, f.steadyMean,
                    f.steadyWorst);
                std::fflush(stdout);
            }
        }
    }
    return 0;
}
