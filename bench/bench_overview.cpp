// What the overview costs at 50 projects of 200 resources each (80 Cloud Run services, 30
// databases, 20 load balancers, 20 instance groups, 30 buckets, 20 APIs), over the six hours
// before now (72 points a line). No view: the model and the sorting proxy a view would observe.
// Prints medians of:
//   - the discovered resources arriving (rows made);
//   - one kind's answer arriving, as the model applies it on the main thread with the proxy's
//     reaction: into rows without values, and again (the slide), grouped by kind and sorted by
//     name, and ungrouped with the most unusual first; median, 95th percentile and largest;
//   - splitting one kind's grouped answer into rows (on a worker thread, not the main one);
//   - a whole refresh and a slide, from the new window to the last kind answered;
// and the list requests of one refresh, counted, for 6 and for 200 resources a project.
#include "OverviewSynthetic.h"
#include "overview/Headline.h"
#include "overview/KindQuery.h"
#include "overview/KindReading.h"
#include "overview/OverviewFilter.h"
#include "overview/OverviewModel.h"
#include "overview/OverviewTable.h"
#include "values/WindowPreset.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cstdio>

using namespace nbr;
using namespace nbr::bench;

namespace {

double percentile(QList<double> values, double p)
{
    std::sort(values.begin(), values.end());
    if (values.isEmpty())
        return 0;
    return values[std::min(values.size() - 1, qsizetype(p / 100 * double(values.size())))];
}

double milliseconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// Runs the event loop until the model has no kind on its way; milliseconds it took.
double untilSettled(OverviewModel &model)
{
    QElapsedTimer timer;
    timer.start();
    if (model.isLoading()) {
        QEventLoop loop;
        QObject::connect(&model, &OverviewModel::settled, &loop, &QEventLoop::quit);
        QTimer::singleShot(120'000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return milliseconds(timer);
}

QList<QJsonObject> awaitPages(
    const std::shared_ptr<MetricsSource> &source, const Headline &headline, const TimeWindow &window)
{
    std::optional<QList<QJsonObject>> pages;
    QEventLoop loop;
    auto task = [&]() -> QCoro::Task<void> {
        const ListRequest request = KindQuery::request(headline, window, 10);
        pages = co_await source->list(QStringLiteral("project-000"), request);
        loop.quit();
    };
    auto running = task();
    if (!pages)
        loop.exec();
    return *pages;
}

std::unique_ptr<OverviewModel> modelWithRows(
    const std::shared_ptr<SyntheticSource> &source, int perProject, double *rowsMSecs = nullptr)
{
    auto model
        = std::make_unique<OverviewModel>(Clock([] { return now; }), [source](const QString &) { return source; });
    const auto ids = projectIDs();
    model->setProjects(ids);
    QElapsedTimer timer;
    timer.start();
    for (const auto &project : ids)
        model->setResources(project, resourcesOf(project, perProject));
    if (rowsMSecs)
        *rowsMSecs = milliseconds(timer);
    return model;
}

// Each kind's answer applied one after the other, as they arrive; milliseconds each.
QList<double> arrivals(OverviewModel &model, const QList<std::pair<QString, KindAnswer>> &answers)
{
    QList<double> times;
    for (const auto &[project, answer] : answers) {
        QElapsedTimer timer;
        timer.start();
        model.table()->applyAnswer(project, answer);
        QCoreApplication::processEvents();
        times.append(milliseconds(timer));
    }
    return times;
}

void printArrivals(const char *what, const QList<double> &times)
{
    std::printf("  %-58s median %6.2f ms   p95 %6.2f ms   largest %6.2f ms\n", what, percentile(times, 50),
        percentile(times, 95), percentile(times, 100));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const TimeWindow window = nbr::window(WindowPreset::hours6, now);
    std::printf("overview of %d projects × 200 resources, window of 6 hours (%d s steps)\n", projectCount,
        window.alignmentSeconds());

    // The requests of one refresh, and its time, for small and for large projects.
    for (const int perProject : {6, 200}) {
        const auto source = std::make_shared<SyntheticSource>(perProject);
        double rowsMSecs = 0;
        auto model = modelWithRows(source, perProject, &rowsMSecs);
        model->setWindow(window);
        model->setActive(true);
        const double refresh = untilSettled(*model);
        const int firstRefresh = source->lists;
        model->setWindow(nbr::window(WindowPreset::hours6, now.addSecs(30)));
        const double slide = untilSettled(*model);
        std::printf("%3d resources a project: %5d rows made in %7.1f ms; %4d list requests a refresh (%d a "
                    "project); refresh %7.1f ms, slide %7.1f ms (answers from memory)\n",
            perProject, model->table()->rowCount(), rowsMSecs, firstRefresh, firstRefresh / projectCount, refresh,
            slide);
        if (source->lists != 2 * firstRefresh)
            std::printf("  (the slide sent %d requests, not %d)\n", source->lists - firstRefresh, firstRefresh);
    }

    // One kind arriving, on the main thread.
    const auto source = std::make_shared<SyntheticSource>(200);
    QList<std::pair<QString, KindAnswer>> answers;
    QList<double> splits;
    for (const auto &project : projectIDs()) {
        for (const auto kind : allCases<ResourceKind>())
            answers.append({project, readNow(source, project, kind, window)});
    }
    {
        const auto &headline = Headlines::of(ResourceKind::cloudRun).constFirst();
        const auto pages = awaitPages(source, headline, window);
        for (int i = 0; i < 20; ++i) {
            QElapsedTimer timer;
            timer.start();
            const auto split = KindQuery::split(pages, headline);
            splits.append(milliseconds(timer));
            Q_UNUSED(split);
        }
    }
    std::printf("one kind's answer arriving (%lld arrivals):\n", qlonglong(answers.size()));
    {
        auto model = modelWithRows(source, 200);
        printArrivals("into rows without values, by kind, sorted by name:", arrivals(*model, answers));
        int valued = 0;
        int unusual = 0;
        for (int row = 0; row < model->table()->rowCount(); ++row) {
            valued += model->table()->rowAt(row).cells.isEmpty() ? 0 : 1;
            unusual += model->table()->rowAt(row).verdict.isUnusual() ? 1 : 0;
        }
        std::printf("  (%d rows with values, %d of them unusual)\n", valued, unusual);
        printArrivals("again (the slide), by kind, sorted by name:", arrivals(*model, answers));
    }
    {
        auto model = modelWithRows(source, 200);
        model->filter()->setGrouped(false);
        model->filter()->sortMostUnusualFirst();
        printArrivals("into rows without values, most unusual first:", arrivals(*model, answers));
        printArrivals("again (the slide), most unusual first:", arrivals(*model, answers));
    }
    printArrivals("splitting 80 services' answer (worker thread):", splits);
    return 0;
}
