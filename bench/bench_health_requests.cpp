// How many requests service health sends per project per hour in steady state, counted on the
// wire. ServiceHealthModel runs on its own timer against the tests' strict stand-in Google, with
// the ten-minute interval scaled down to 1 s (so an hour takes 6 s), for:
//   shop-prod    the demo's shape: 4 services (one without objectives), 4 objectives, 3 uptime
//                checks answering from 3 locations
//   quiet-prod   no services and no checks
//   locked-prod  every list refused with 403
// and the demo project itself, whose list calls are counted at the source. The first hour (the
// start-up read and the first refusal) is left out; the second is counted, three times over.
// The overview's service-health lines of every project observe the model throughout, as the
// window's overview does: they must not add a request.
#include "FakeGoogle.h"
#include "FakeServiceHealth.h"
#include "health/HealthReader.h"
#include "health/ServiceHealthModel.h"
#include "overview/OverviewHealthTable.h"
#include "sources/DemoSource.h"
#include "sources/GoogleMonitoringSource.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHash>
#include <QNetworkAccessManager>
#include <QTimer>

#include <cstdio>

using namespace nbr;
using nbr::test::FakeGoogle;
using nbr::test::FakeServiceHealth;
using nbr::test::RecordedRequest;

namespace {

constexpr std::chrono::milliseconds interval{1000};
constexpr int roundsPerHour = 6;

// Counts the list requests the demo answers (it sends nothing over the wire).
class CountingSource : public MetricsSource
{
public:
    explicit CountingSource(std::shared_ptr<MetricsSource> inner)
        : m_inner(std::move(inner))
    {
    }
    QCoro::Task<QList<Resource>> discover(QString project, CancelToken cancel) override
    {
        return m_inner->discover(project, cancel);
    }
    QCoro::Task<QList<Series>> fetch(PanelTemplate panel, Resource resource, TimeWindow window, CancelToken cancel,
        std::shared_ptr<FetchNotes> notes) override
    {
        return m_inner->fetch(panel, resource, window, cancel, notes);
    }
    QCoro::Task<QList<QJsonObject>> list(QString project, ListRequest request, CancelToken cancel) override
    {
        if (counting)
            ++lists;
        return m_inner->list(project, request, cancel);
    }
    bool counting = false;
    int lists = 0;

private:
    std::shared_ptr<MetricsSource> m_inner;
};

void stock(FakeServiceHealth &fake)
{
    using Numbers = FakeServiceHealth::Numbers;
    const Numbers calm{0.9995, 0.7, 0.4, 0.5};
    fake.addService("shop-prod",
        {"checkout-api", "Checkout API",
            {{"availability", "Checkout requests succeed", 0.999, "2592000s", {}, Numbers{0.9993, 0.4, 18, 9}},
                {"latency", "Checkouts answer within 800 ms", 0.95, "604800s", {}, calm}}});
    fake.addService("shop-prod", {"web-frontend", "Web storefront", {{"availability", "", 0.995, {}, "MONTH", calm}}});
    fake.addService("shop-prod", {"image-resizer", "Image resizer", {{"availability", "", 0.99, "86400s", {}, calm}}});
    fake.addService("shop-prod", {"batch-workers", "Batch workers", {}});
    for (const char *check : {"storefront-home", "checkout-health", "images-ping"}) {
        fake.addCheck("shop-prod", {check, check, "shop.example.com", "/", {}});
        for (const char *location : {"usa-iowa", "eur-belgium", "apac-singapore"})
            fake.setCell("shop-prod", check, location, {1, {}, 120});
    }
    fake.refuse("locked-prod", "Permission monitoring.services.list denied (or it may not exist).");
}

struct Run {
    QHash<QString, int> perProject;
    // Rounds that read shop-prod (each lists its services once).
    int rounds = 0;
    int demo = 0;
    // The overview's lines at the end: one per project with something to say.
    int lines = 0;
};

Run run()
{
    QNetworkAccessManager network;
    FakeGoogle google;
    FakeServiceHealth fake;
    stock(fake);
    google.setHandler(fake.handler());

    const auto now = QDateTime::currentDateTimeUtc();
    auto demo = std::make_shared<CountingSource>(std::make_shared<DemoSource>(now, QTimeZone::systemTimeZone(), Clock{},
        DemoDelays{std::chrono::milliseconds(0), std::chrono::milliseconds(0)}));
    auto sourceFor = [&](const QString &project) -> std::shared_ptr<MetricsSource> {
        if (project == DemoSource::projectID)
            return demo;
        auto token = []() -> QCoro::Task<QString> { co_return QStringLiteral("ya29.bench"); };
        return std::make_shared<GoogleMonitoringSource>(token, std::nullopt, &network, google.url());
    };
    ServiceHealthModel model(Clock{}, sourceFor, {interval, 6});
    const OverviewHealthTable lines(&model);

    QElapsedTimer clock;
    const auto from = interval * roundsPerHour - interval / 2;
    const auto to = from + interval * roundsPerHour;
    Run counted;
    QObject::connect(&google, &FakeGoogle::requestReceived, &google, [&](const RecordedRequest &request) {
        const auto at = std::chrono::milliseconds(clock.elapsed());
        if (at < from || at >= to)
            return;
        const QString project = QString::fromLatin1(request.path.split('/').value(3));
        ++counted.perProject[project];
        if (project == u"shop-prod" && request.path.endsWith("/services"))
            ++counted.rounds;
    });
    // Coarse timers may fire 5 % early or late: the marks must not.
    QTimer::singleShot(from, Qt::PreciseTimer, &google, [&] { demo->counting = true; });
    QTimer::singleShot(to, Qt::PreciseTimer, &google, [&] { demo->counting = false; });

    model.setWindow({now.addSecs(-3600), now});
    model.setProjects({"shop-prod", "quiet-prod", "locked-prod", DemoSource::projectID});
    clock.start();
    model.start();
    QEventLoop loop;
    QTimer::singleShot(to + interval, &loop, &QEventLoop::quit);
    loop.exec();
    counted.demo = demo->lists;
    counted.lines = lines.rowCount();
    return counted;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::printf("service health: requests per project in the second hour (a round every %lld ms stands for 10 min)\n",
        qlonglong(interval.count()));
    std::printf("expected for shop-prod: %d per round x 6 = %d\n", HealthReader::requestsPerRead(4, 4, 3),
        6 * HealthReader::requestsPerRead(4, 4, 3));
    for (int i = 1; i <= 3; ++i) {
        const auto counted = run();
        std::printf("run %d: %d rounds; shop-prod %d, quiet-prod %d, locked-prod %d, demo-shop-prod %d (list calls); "
                    "%d overview lines\n",
            i, counted.rounds, counted.perProject.value("shop-prod"), counted.perProject.value("quiet-prod"),
            counted.perProject.value("locked-prod"), counted.demo, counted.lines);
    }
    return 0;
}
