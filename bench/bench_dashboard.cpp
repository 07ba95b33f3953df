// Painting cost of the demo dashboard: a resource view whose cards have all loaded, repainted
// whole (what a window resize or a clock tick costs).
#include "loading/PanelLoad.h"
#include "state/AppModel.h"
#include "views/PanelCard.h"
#include "views/ResourceView.h"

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
        model->addDemoProject();
        QElapsedTimer waited;
        waited.start();
        while (!model->discovering().isEmpty() && waited.elapsed() < 10'000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        view = std::make_unique<nbr::ResourceView>(model.get(), *model->resource(QString::fromLatin1(resourceID)));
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

} // namespace

int main(int argc, char **argv)
{
    return runWidgetBenchmarks(argc, argv);
}
