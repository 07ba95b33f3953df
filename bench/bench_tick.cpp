// What one 30-second tick of the demo dashboard costs: the main window at 1280×820 showing the
// checkout service, the clock moved on by 30 seconds, every card in view reloaded and repainted. Prints the median CPU
// time (all threads) and context switches per tick.
#include "MainWindow.h"
#include "loading/PanelLoad.h"
#include "state/AppModel.h"
#include "views/dashboard/PanelCard.h"
#include "views/dashboard/ResourceView.h"
#include "views/window/ContentView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

using namespace nbr;

namespace {

struct Usage {
    double cpuMs;
    long switches;
    static Usage now()
    {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        const auto ms = [](const timeval &t) { return double(t.tv_sec) * 1000 + double(t.tv_usec) / 1000; };
        return {ms(usage.ru_utime) + ms(usage.ru_stime), usage.ru_nvcsw + usage.ru_nivcsw};
    }
};

bool settled(const MainWindow &window)
{
    const auto *view = window.content()->resourceView();
    if (!view)
        return false;
    for (const auto *card : view->cards()) {
        if (!card->load()->isSettled())
            return false;
    }
    return !view->cards().isEmpty();
}

void runUntil(const std::function<bool()> &done)
{
    QElapsedTimer waited;
    waited.start();
    // Sleeps between events: only what the app itself does costs CPU.
    QTimer wake;
    wake.start(50);
    while (!done() && waited.elapsed() < 10'000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // Let the last repaints through.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

template <typename T> T median(QList<T> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QNetworkAccessManager network;
    QDateTime now = QDateTime::currentDateTimeUtc();
    auto env = AppModel::Environment::standard(&network, {});
    env.workspacePath.clear();
    env.loadClientAtCreation = false;
    env.clock = [&now] { return now; };
    AppModel model(env);
    model.projects()->addDemoProject();
    MainWindow window(&model);
    window.resize(1280, 820);
    window.show();
    runUntil([&] { return model.projects()->discovering().isEmpty() && settled(window); });

    QList<double> cpu;
    QList<long> switches;
    for (int round = 0; round < 21; ++round) {
        now = now.addSecs(30);
        const Usage before = Usage::now();
        model.tick();
        runUntil([&] { return settled(window); });
        const Usage after = Usage::now();
        cpu.append(after.cpuMs - before.cpuMs);
        switches.append(after.switches - before.switches);
    }
    int shown = 0;
    for (const auto *card : window.content()->resourceView()->cards())
        shown += card->load()->isActive();
    std::printf("tick of the demo dashboard (%d cards in view, 1280x820): CPU %.1f ms, %ld context switches "
                "(medians of %lld)\n",
        shown, median(cpu), median(switches), qlonglong(cpu.size()));
    return 0;
}
