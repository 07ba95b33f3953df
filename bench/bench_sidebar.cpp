// What the sidebar costs as a workspace grows: 10 and 50 projects of 200 resources each. Prints
// medians of the time the sidebar spends reacting to the model (its slots alone, timed from
// connections made just before and just after its own):
//   - the discoveries of a start-up arriving one by one, in total;
//   - one discovery arriving when every other project is already listed;
//   - a tick of the 30-second clock;
//   - selecting a resource;
//   - the filter above the list, per keystroke;
// and the resident memory after 50 repeated arrivals of one project's discovery.
#include "models/ResourceKind.h"
#include "sources/MetricsSource.h"
#include "state/AppModel.h"
#include "views/SidebarView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QTimer>

#include <algorithm>
#include <cstdio>

using namespace nbr;

namespace {

// 200 resources of every kind per project, found at once; no series.
class SyntheticSource : public MetricsSource
{
public:
    QCoro::Task<QList<Resource>> discover(QString project, CancelToken) override
    {
        QList<Resource> found;
        const std::pair<ResourceKind, int> kinds[]
            = {{ResourceKind::cloudRun, 40}, {ResourceKind::cloudSQL, 40}, {ResourceKind::loadBalancer, 40},
                {ResourceKind::instanceGroup, 30}, {ResourceKind::bucket, 30}, {ResourceKind::api, 20}};
        for (const auto &[kind, count] : kinds) {
            for (int i = 0; i < count; ++i)
                found.append(
                    Resource(kind, project, rawValue(kind) + QStringLiteral("-%1").arg(i, 3, 10, QLatin1Char('0'))));
        }
        co_return found;
    }
    QCoro::Task<QList<Series>> fetch(
        PanelTemplate, Resource, TimeWindow, CancelToken, std::shared_ptr<FetchNotes>) override
    {
        co_return {};
    }
};

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[values.size() / 2];
}

long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const auto &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

// Times every reaction of the sidebar to the model's signals.
struct Stopwatch {
    QElapsedTimer timer;
    QList<double> reactions; // ms

    void watch(AppModel *model, const std::function<void()> &createSidebar)
    {
        const auto signals_ = {&AppModel::workspaceChanged, &AppModel::resourcesChanged, &AppModel::discoveringChanged,
            &AppModel::discoveryErrorsChanged, &AppModel::nowChanged, &AppModel::selectionChanged};
        for (auto signal : signals_)
            QObject::connect(model, signal, model, [this] { timer.start(); });
        createSidebar();
        for (auto signal : signals_)
            QObject::connect(model, signal, model, [this] { reactions.append(timer.nsecsElapsed() / 1e6); });
    }
    double total() const { return std::accumulate(reactions.cbegin(), reactions.cend(), 0.0); }
};

void settle(AppModel &model)
{
    QElapsedTimer waited;
    waited.start();
    while (!model.discovering().isEmpty() && waited.elapsed() < 60'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::processEvents();
}

void measure(int projects)
{
    QNetworkAccessManager network;
    AppModel::Environment env;
    env.network = &network;
    env.keychain = Keychain(QStringLiteral("dev.nimbrel.bench"));
    env.loadClientAtCreation = false;
    env.writesWorkspace = false;
    env.settings = std::make_shared<QSettings>(QStringLiteral("/dev/null"), QSettings::IniFormat);
    const auto source = std::make_shared<SyntheticSource>();
    env.sourceFor = [source](const ProjectEntry &) { return source; };
    AppModel model(env);
    Workspace workspace;
    for (int i = 0; i < projects; ++i)
        workspace.projects.append(ProjectEntry(
            QStringLiteral("project-%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("ops@example.com")));
    model.setWorkspace(workspace);

    std::unique_ptr<SidebarView> sidebar;
    Stopwatch watch;
    watch.watch(&model, [&] {
        sidebar = std::make_unique<SidebarView>(&model);
        sidebar->resize(260, 900);
        sidebar->show();
    });
    model.start();
    settle(model);
    const double startup = watch.total();

    QList<double> arrival, tick, select;
    const QString last = workspace.projects.constLast().projectID;
    for (int round = 0; round < 15; ++round) {
        watch.reactions.clear();
        model.rediscover(last);
        settle(model);
        arrival.append(watch.reactions.isEmpty() ? 0 : watch.reactions.constLast()); // the arrival itself

        watch.reactions.clear();
        model.tick();
        tick.append(watch.total());

        watch.reactions.clear();
        model.setSelection(workspace.projects[round % projects].projectID
            + QStringLiteral("/cloudRun/cloudRun-%1").arg(round, 3, 10, QLatin1Char('0')));
        select.append(watch.total());
    }
    // The filter, a keystroke at a time, then cleared.
    QList<double> keystrokes;
    QString typed;
    for (const QChar c : QStringLiteral("cloudsql-01")) {
        typed += c;
        QElapsedTimer timer;
        timer.start();
        sidebar->setFilter(typed);
        QCoreApplication::processEvents(); // the list's delayed layout and repaint belong to it
        keystrokes.append(timer.nsecsElapsed() / 1e6);
    }
    QElapsedTimer clearing;
    clearing.start();
    sidebar->setFilter(QString());
    QCoreApplication::processEvents();
    const double cleared = clearing.nsecsElapsed() / 1e6;

    const long before = residentKiB();
    for (int round = 0; round < 50; ++round) {
        model.rediscover(last);
        settle(model);
    }
    const long after = residentKiB();
    std::printf("%d projects x 200 resources: start-up arrivals %.1f ms in total; one arrival %.2f ms; tick %.3f ms; "
                "select %.2f ms; filter %.2f ms a keystroke (clearing %.2f ms); memory across 50 arrivals %+ld KiB "
                "(RSS %ld MiB)\n",
        projects, startup, median(arrival), median(tick), median(select), median(keystrokes), cleared, after - before,
        after / 1024);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    measure(10);
    measure(50);
    return 0;
}
