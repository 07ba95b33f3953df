// What the overview page costs on screen at 50 projects of 200 resources each (10,000 rows under
// 300 kind headings), "All projects" in a 1030 × 760 page on the offscreen platform, over the six
// hours before now (72 points a line). Every arrival is timed from the kind's answer reaching the
// rows to the end of the event-loop turns it sets off (both sorting proxies, the page's summary)
// plus a repaint of the table's visible rows, sparklines included: what one arriving kind costs
// before the next frame. Prints median, 95th percentile and largest of:
//   - one kind's answer arriving into rows without values, grouped by kind and sorted by name;
//   - the same again (the slide: rows with values change in place);
//   - the same, every resource together with the most unusual first;
//   - a repaint of the visible rows alone, and one scrolled to the middle;
// and, with answers served from memory, a whole refresh (the Refresh command) and a slide from
// the new window to the last kind painted, with the list requests each sends for 6 and for 200
// resources a project.
#include "OverviewSynthetic.h"
#include "overview/KindReading.h"
#include "overview/OverviewFilter.h"
#include "overview/OverviewModel.h"
#include "overview/OverviewTable.h"
#include "state/AppModel.h"
#include "state/OnCallModels.h"
#include "values/WindowPreset.h"
#include "views/overview/OverviewPage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace nbr;
using namespace nbr::bench;

namespace {

constexpr double frameMSecs = 1000.0 / 60;

double percentile(QList<double> values, double p)
{
    std::sort(values.begin(), values.end());
    if (values.isEmpty())
        return 0;
    return values[std::min(values.size() - 1, qsizetype(p / 100 * double(values.size())))];
}

void drain()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

double milliseconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

void print(const char *what, const QList<double> &times)
{
    const auto over = std::count_if(times.cbegin(), times.cend(), [](double t) { return t > frameMSecs; });
    std::printf("  %-52s median %6.2f ms   p95 %6.2f ms   largest %6.2f ms   (%lld of %lld over a frame)\n", what,
        percentile(times, 50), percentile(times, 95), percentile(times, 100), qlonglong(over), qlonglong(times.size()));
}

// The app's model over 50 synthetic projects, discovered, with a page showing all of them.
struct Setup {
    QNetworkAccessManager network;
    std::shared_ptr<SyntheticSource> source;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<OverviewPage> page;

    Setup(int perProject, bool holdAnswers)
        : source(std::make_shared<SyntheticSource>(perProject))
    {
        source->holdAnswers = holdAnswers;
        AppModel::Environment env;
        env.clock = [] { return now; };
        env.network = &network;
        env.keychain = Keychain(QStringLiteral("dev.nimbrel.bench"));
        env.loadClientAtCreation = false;
        env.workspacePath.clear();
        env.sessionPath.clear();
        env.settings = std::make_shared<QSettings>(QStringLiteral("/dev/null"), QSettings::IniFormat);
        env.sourceFor = [held = source](const ProjectEntry &) { return held; };
        model = std::make_unique<AppModel>(env);
        Workspace workspace;
        for (const auto &id : projectIDs())
            workspace.projects.append(ProjectEntry(id, QStringLiteral("ops@example.com")));
        model->projects()->setWorkspace(workspace);
        page = std::make_unique<OverviewPage>(model.get(), TimeDisplay{QLocale::c(), ZoneChoice::utc});
        page->resize(1030, 760);
        page->show();
        model->start();
        while (!model->projects()->discovering().isEmpty())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        drain();
    }
    OverviewModel *overview() const { return model->onCall()->overview(); }

    // Each answer applied as it would arrive; milliseconds each, the repaint included.
    QList<double> arrivals(const QList<std::pair<QString, KindAnswer>> &answers)
    {
        QList<double> times;
        auto *viewport = page->table()->viewport();
        for (const auto &[project, answer] : answers) {
            QElapsedTimer timer;
            timer.start();
            overview()->table()->applyAnswer(project, answer);
            drain();
            viewport->repaint();
            times.append(milliseconds(timer));
        }
        return times;
    }

    // Milliseconds from `change` to the last kind answered and painted.
    double untilSettled(const std::function<void()> &change)
    {
        QElapsedTimer timer;
        timer.start();
        change();
        if (overview()->isLoading()) {
            QEventLoop loop;
            QObject::connect(overview(), &OverviewModel::settled, &loop, &QEventLoop::quit);
            QTimer::singleShot(120'000, &loop, &QEventLoop::quit);
            loop.exec();
        }
        drain();
        page->table()->viewport()->repaint();
        return milliseconds(timer);
    }
};

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const TimeWindow window = nbr::window(WindowPreset::hours6, now);
    std::printf("overview page of %d projects × 200 resources, All projects, 1030 × 760, a frame is %.1f ms\n",
        projectCount, frameMSecs);

    {
        Setup setup(200, true);
        std::printf(
            "%d rows shown (%d in the table)\n", setup.page->rows()->rowCount(), setup.overview()->table()->rowCount());
        const auto reader = std::make_shared<SyntheticSource>(200);
        QList<std::pair<QString, KindAnswer>> answers;
        for (const auto &project : projectIDs()) {
            for (const auto kind : allCases<ResourceKind>())
                answers.append({project, readNow(reader, project, kind, window)});
        }
        std::printf("one kind's answer arriving, until painted (%lld arrivals):\n", qlonglong(answers.size()));
        print("into rows without values, by kind:", setup.arrivals(answers));
        print("again (the slide), by kind:", setup.arrivals(answers));
        setup.page->setGrouped(false);
        drain();
        print("again, most unusual first:", setup.arrivals(answers));
        setup.page->setGrouped(true);
        drain();

        auto *viewport = setup.page->table()->viewport();
        QList<double> paints;
        QList<double> middle;
        for (int i = 0; i < 40; ++i) {
            QElapsedTimer timer;
            timer.start();
            viewport->repaint();
            paints.append(milliseconds(timer));
        }
        auto *bar = setup.page->table()->verticalScrollBar();
        bar->setValue(bar->maximum() / 2);
        drain();
        for (int i = 0; i < 40; ++i) {
            QElapsedTimer timer;
            timer.start();
            viewport->repaint();
            middle.append(milliseconds(timer));
        }
        print("repaint of the visible rows:", paints);
        print("repaint scrolled to the middle:", middle);
    }

    // With answers from memory: the whole pipeline, reads included.
    for (const int perProject : {6, 200}) {
        Setup setup(perProject, false);
        setup.untilSettled([] {});
        const int before = setup.source->lists;
        const double refresh = setup.untilSettled([&] { setup.overview()->reload(); });
        const int firstRefresh = setup.source->lists - before;
        const double slide = setup.untilSettled([&] { setup.model->time()->setNow(now.addSecs(30)); });
        std::printf("%3d resources a project: %5d rows; %4d list requests a refresh (%d a project), %d for the "
                    "slide; refresh %7.1f ms, slide %7.1f ms, until painted\n",
            perProject, setup.overview()->table()->rowCount(), firstRefresh, firstRefresh / projectCount,
            setup.source->lists - before - firstRefresh, refresh, slide);
    }
    return 0;
}
