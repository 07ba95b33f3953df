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
#include "net/Rfc3339.h"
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
#include <QJsonArray>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace nbr;

namespace {

constexpr int projectCount = 50;
const QDateTime now(QDate(2026, 3, 4), QTime(15, 0, 10), Qt::UTC);

int countOf(ResourceKind kind, int perProject)
{
    // The mix of 200; a small project has one of each kind.
    static const std::array<int, 6> mix{80, 30, 20, 20, 30, 20};
    return perProject >= 200 ? mix[std::size_t(kind)] : 1;
}

QString nameOf(ResourceKind kind, int i)
{
    return rawValue(kind) + QStringLiteral("-%1").arg(i, 3, 10, QLatin1Char('0'));
}

QList<Resource> resourcesOf(const QString &project, int perProject)
{
    QList<Resource> found;
    for (const auto kind : allCases<ResourceKind>()) {
        for (int i = 0; i < countOf(kind, perProject); ++i)
            found.append(Resource(kind, project, nameOf(kind, i)));
    }
    return found;
}

// Google's grouped answers, made up once per request and then served from memory, so that the
// figures are the overview's own. One resource in 13 runs at a third of today's level the day
// before: those rows are unusual.
class SyntheticSource : public MetricsSource
{
public:
    explicit SyntheticSource(int perProject)
        : m_perProject(perProject)
    {
    }
    QCoro::Task<QList<Resource>> discover(QString, CancelToken) override { co_return {}; }
    QCoro::Task<QList<Series>> fetch(
        PanelTemplate, Resource, TimeWindow, CancelToken, std::shared_ptr<FetchNotes>) override
    {
        co_return {};
    }
    QCoro::Task<QList<QJsonObject>> list(QString, ListRequest request, CancelToken) override
    {
        ++lists;
        co_return pages(request);
    }

    int lists = 0;

private:
    QList<QJsonObject> pages(const ListRequest &request)
    {
        QString filter;
        QDateTime start;
        QDateTime end;
        for (const auto &[name, value] : request.query) {
            if (name == u"filter")
                filter = value;
            else if (name == u"interval.startTime")
                start = *Rfc3339::parse(value);
            else if (name == u"interval.endTime")
                end = *Rfc3339::parse(value);
        }
        const QString key = filter + u'|' + start.toString(Qt::ISODate);
        if (const auto cached = m_cache.constFind(key); cached != m_cache.cend())
            return *cached;
        for (const auto kind : allCases<ResourceKind>()) {
            for (const auto &headline : Headlines::of(kind)) {
                if (KindQuery::filter(headline.series.query) == filter)
                    return m_cache[key] = make(kind, headline, {start, end}, end < now.addSecs(-3600));
            }
        }
        return {QJsonObject()};
    }

    QList<QJsonObject> make(ResourceKind kind, const Headline &headline, const TimeWindow &window, bool past)
    {
        const double step = window.alignmentSeconds();
        const double first = std::ceil(double(window.start.toSecsSinceEpoch()) / step) * step;
        QJsonArray series;
        for (int i = 0; i < countOf(kind, m_perProject); ++i) {
            QJsonArray points;
            for (double t = double(window.end.toSecsSinceEpoch()) - 120; t >= first; t -= step) {
                const double aligned = std::floor(t / step) * step;
                const double level = (10 + i % 7) * (1 + 0.1 * std::sin(aligned / 3600 + i));
                const double value = (past && i % 13 == 0 ? level / 3 : level) / headline.series.query.scale;
                const QString at = Rfc3339::formatSeconds(QDateTime::fromSecsSinceEpoch(qint64(aligned), Qt::UTC));
                points.append(QJsonObject{{QStringLiteral("interval"), QJsonObject{{QStringLiteral("endTime"), at}}},
                    {QStringLiteral("value"), QJsonObject{{QStringLiteral("doubleValue"), value}}}});
            }
            series.append(QJsonObject{
                {QStringLiteral("resource"),
                    QJsonObject{{QStringLiteral("labels"), QJsonObject{{headline.label, nameOf(kind, i)}}}}},
                {QStringLiteral("points"), points}});
        }
        return {QJsonObject{{QStringLiteral("timeSeries"), series}}};
    }

    int m_perProject;
    QHash<QString, QList<QJsonObject>> m_cache;
};

QStringList projectIDs()
{
    QStringList ids;
    for (int i = 0; i < projectCount; ++i)
        ids.append(QStringLiteral("project-%1").arg(i, 3, 10, QLatin1Char('0')));
    return ids;
}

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

KindAnswer readNow(
    std::shared_ptr<MetricsSource> source, const QString &project, ResourceKind kind, const TimeWindow &window)
{
    std::optional<KindAnswer> answer;
    QEventLoop loop;
    auto task = [&]() -> QCoro::Task<void> {
        answer = co_await KindReading::read(source, project, kind, window, now);
        loop.quit();
    };
    auto running = task();
    if (!answer)
        loop.exec();
    return *answer;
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
