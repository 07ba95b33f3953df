// Cost of the demo dashboard once all its cards have loaded: repainted whole (what a window resize
// or a clock tick costs), and what one move of the pointer costs before anything is painted.
#include "loading/PanelLoad.h"
#include "state/AppModel.h"
#include "views/chart/MetricChart.h"
#include "views/dashboard/PanelCard.h"
#include "views/dashboard/ResourceView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QNetworkAccessManager>

#include "QtBenchmarkMain.h"

#include <benchmark/benchmark.h>

namespace {

struct Dashboard {
    QNetworkAccessManager network;
    std::unique_ptr<nbr::AppModel> model;
    std::unique_ptr<nbr::ResourceView> view;

    explicit Dashboard(const char *resourceID)
    {
        auto env = nbr::AppModel::Environment::standard(&network, {});
        env.workspacePath.clear(); // in memory only
        model = std::make_unique<nbr::AppModel>(env);
        model->projects()->addDemoProject();
        QElapsedTimer waited;
        waited.start();
        while (!model->projects()->discovering().isEmpty() && waited.elapsed() < 10'000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        view = std::make_unique<nbr::ResourceView>(
            model.get(), *model->projects()->resource(QString::fromLatin1(resourceID)));
        view->resize(1030, 1400);
        view->show();
        const auto loading = [this] {
            for (const auto *card : view->cards()) {
                if (card->load()->loadsStarted() == 0 || card->load()->isLoading())
                    return true;
            }
            return false;
        };
        while (loading() && waited.elapsed() < 10'000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
};

void paintAllCards(benchmark::State &state)
{
    static Dashboard dashboard("demo-shop-prod/cloudRun/checkout-api");
    for (auto _ : state)
        benchmark::DoNotOptimize(dashboard.view->grab());
    state.counters["cards"] = double(dashboard.view->cards().size());
}
BENCHMARK(paintAllCards)->Unit(benchmark::kMillisecond);

// The pointer moves over one chart: every card of the resource shows that instant, each working
// out its value, caption, legend and read-out again (the repaint is paintAllCards' share).
void hoverAcrossCards(benchmark::State &state)
{
    static Dashboard dashboard("demo-shop-prod/cloudRun/checkout-api");
    auto *chart = dashboard.view->cards().constFirst()->chart();
    const auto window = dashboard.model->time()->window();
    const qint64 span = window.start.secsTo(window.end);
    qint64 step = 0;
    for (auto _ : state)
        chart->setHoverDate(window.start.addSecs(++step * 7919 % span));
    chart->setHoverDate(std::nullopt);
    state.counters["cards"] = double(dashboard.view->cards().size());
}
BENCHMARK(hoverAcrossCards)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return runWidgetBenchmarks(argc, argv);
}
