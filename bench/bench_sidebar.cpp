// What the sidebar costs as a workspace grows: 10, 50 and 100 projects of 200 resources each, in a
// 260 × 900 sidebar on the offscreen platform. Every figure runs from the model's change to the
// end of the event-loop turns it causes, so the list's delayed layout and its repaint are part of
// it. Prints medians of:
//   - the discoveries of a start-up arriving one at a time, in total, and per 1000 resources;
//   - one discovery arriving (200 new resources replacing 200 others) when every other project is
//     already listed, and one discovery starting (the busy mark);
//   - a tick of the 30-second clock; selecting a resource;
//   - the filter above the list, per keystroke, and clearing it;
//   - a sidebar opened over a model that already holds everything (the session kept from the
//     last launch);
// and the resident memory after 50 repeated arrivals of one project's discovery.
#include "sources/MetricsSource.h"
#include "state/AppModel.h"
#include "values/ResourceKind.h"
#include "views/sidebar/SidebarView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>

#include <algorithm>
#include <coroutine>
#include <cstdio>

using namespace nbr;

namespace {

constexpr int resourcesPerProject = 200;

// Holds each discovery until the benchmark lets it arrive, so arrivals come one at a time with
// the event loop turning in between, as they do from the network.
class Gate
{
public:
    // The awaiter holds nothing that needs destroying: g++ 12 may destroy a co_await operand
    // twice, which would drop a shared text's count once too often.
    auto wait(const QString &project)
    {
        struct Awaiter {
            Gate *gate;
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<> handle) { gate->m_waiting.insert(gate->m_arriving, handle); }
            void await_resume() const noexcept { }
        };
        m_arriving = project;
        return Awaiter{this};
    }
    bool open(const QString &project)
    {
        const auto handle = m_waiting.take(project);
        if (!handle)
            return false;
        handle.resume();
        return true;
    }
    bool isWaiting(const QString &project) const { return m_waiting.contains(project); }

private:
    QString m_arriving;
    QHash<QString, std::coroutine_handle<>> m_waiting;
};

// 200 resources of every kind per project, held at the gate; each round of a project's
// discovery finds other names than the round before, so an arrival really changes its rows.
class SyntheticSource : public MetricsSource
{
public:
    explicit SyntheticSource(Gate *gate)
        : m_gate(gate)
    {
    }

    QCoro::Task<QList<Resource>> discover(QString project, CancelToken) override
    {
        const int round = m_rounds[project]++;
        co_await m_gate->wait(project);
        QList<Resource> found;
        found.reserve(resourcesPerProject);
        const std::pair<ResourceKind, int> kinds[]
            = {{ResourceKind::cloudRun, 40}, {ResourceKind::cloudSQL, 40}, {ResourceKind::loadBalancer, 40},
                {ResourceKind::instanceGroup, 30}, {ResourceKind::bucket, 30}, {ResourceKind::api, 20}};
        const QString suffix = round % 2 ? QStringLiteral("-b") : QString();
        for (const auto &[kind, count] : kinds) {
            for (int i = 0; i < count; ++i)
                found.append(Resource(
                    kind, project, rawValue(kind) + QStringLiteral("-%1").arg(i, 3, 10, QLatin1Char('0')) + suffix));
        }
        co_return found;
    }
    QCoro::Task<QList<Series>> fetch(
        PanelTemplate, Resource, TimeWindow, CancelToken, std::shared_ptr<FetchNotes>) override
    {
        co_return {};
    }
    QCoro::Task<QList<QJsonObject>> list(QString, ListRequest, CancelToken) override { co_return {}; }

private:
    Gate *m_gate;
    QHash<QString, int> m_rounds;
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

// Runs the event loop until what a change set off is done: the delayed layout is a zero timer,
// the repaint a posted request that the layout may post again.
void drain()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// Milliseconds from the call of `change` to the end of the work it set off.
double timed(const std::function<void()> &change)
{
    QElapsedTimer timer;
    timer.start();
    change();
    drain();
    return double(timer.nsecsElapsed()) / 1e6;
}

void measure(int projects)
{
    QNetworkAccessManager network;
    AppModel::Environment env;
    env.network = &network;
    env.keychain = Keychain(QStringLiteral("dev.nimbrel.bench"));
    env.loadClientAtCreation = false;
    env.headless = true;
    env.settings = std::make_shared<QSettings>(QStringLiteral("/dev/null"), QSettings::IniFormat);
    Gate gate;
    const auto source = std::make_shared<SyntheticSource>(&gate);
    env.sourceFor = [source](const ProjectEntry &) { return source; };
    AppModel model(env);
    Workspace workspace;
    QStringList ids;
    for (int i = 0; i < projects; ++i) {
        ids.append(QStringLiteral("project-%1").arg(i, 3, 10, QLatin1Char('0')));
        workspace.projects.append(ProjectEntry(ids.constLast(), QStringLiteral("ops@example.com")));
    }
    model.projects()->setWorkspace(workspace);

    auto sidebar = std::make_unique<SidebarView>(&model);
    sidebar->resize(260, 900);
    sidebar->show();
    drain();
    model.start();
    drain();
    // Start-up: every project's discovery arrives on its own turn of the event loop.
    double startup = 0;
    for (const auto &id : std::as_const(ids))
        startup += timed([&] { gate.open(id); });

    // One project's discovery again, the one on top of the list (in view).
    QList<double> starting, arrival, tick, select;
    const QString first = ids.constFirst();
    for (int round = 0; round < 15; ++round) {
        starting.append(timed([&] { model.projects()->rediscover(first); }));
        arrival.append(timed([&] { gate.open(first); }));
        tick.append(timed([&] { model.tick(); }));
        select.append(timed([&] {
            model.projects()->setSelection(
                ids[round % projects] + QStringLiteral("/cloudRun/cloudRun-%1").arg(round, 3, 10, QLatin1Char('0')));
        }));
    }
    // The filter, a keystroke at a time, then cleared.
    QList<double> keystrokes;
    QString typed;
    for (const QChar c : QStringLiteral("cloudsql-01")) {
        typed += c;
        keystrokes.append(timed([&] { sidebar->setFilter(typed); }));
    }
    const double cleared = timed([&] { sidebar->setFilter(QString()); });

    // A second sidebar over the filled model: what opening the window with a kept session costs.
    std::unique_ptr<SidebarView> second;
    const double opened = timed([&] {
        second = std::make_unique<SidebarView>(&model);
        second->resize(260, 900);
        second->show();
    });
    second.reset();
    drain();

    const long before = residentKiB();
    for (int round = 0; round < 50; ++round) {
        model.projects()->rediscover(first);
        drain();
        gate.open(first);
        drain();
    }
    const long after = residentKiB();
    const int resources = projects * resourcesPerProject;
    std::printf("%d projects x %d resources: start-up arrivals %.1f ms in total (%.2f ms per 1000 resources); "
                "one arrival %.2f ms; discovery starting %.2f ms; tick %.3f ms; select %.2f ms; filter %.2f ms a "
                "keystroke (max %.2f), clearing %.2f ms; opening over a filled model %.1f ms; memory across 50 "
                "arrivals %+ld KiB (RSS %ld MiB)\n",
        projects, resourcesPerProject, startup, startup * 1000 / resources, median(arrival), median(starting),
        median(tick), median(select), median(keystrokes), *std::max_element(keystrokes.cbegin(), keystrokes.cend()),
        cleared, opened, after - before, after / 1024);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // 10 projects first: fonts, icons and caches are made there, not in the figures compared.
    measure(10);
    measure(50);
    measure(100);
    return 0;
}
