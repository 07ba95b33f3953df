// How fast the demo source invents data: every panel of every demo resource over the 30-day
// window (what a user clicking through the whole demo project asks for).
#include "sources/DemoSource.h"
#include "templates/Templates.h"
#include "values/WindowPreset.h"

#include <benchmark/benchmark.h>

namespace {
void demoThirtyDays(benchmark::State &state)
{
    const auto now = QDateTime::currentDateTimeUtc();
    const nbr::DemoSource source(now, QTimeZone::systemTimeZone(), [now] { return now; });
    const auto window = nbr::window(nbr::WindowPreset(state.range(0)), now);
    const auto resources = nbr::DemoSource::resources(nbr::DemoSource::projectID);
    int64_t points = 0;
    for (auto _ : state) {
        for (const auto &resource : resources) {
            for (const auto &panel : nbr::Templates::panels(resource)) {
                const auto series = source.series(panel, resource, window);
                for (const auto &line : series)
                    points += line.points.size();
                benchmark::DoNotOptimize(series);
            }
        }
    }
    state.counters["points/s"] = benchmark::Counter(double(points), benchmark::Counter::kIsRate);
}
} // namespace

BENCHMARK(demoThirtyDays)
    ->Arg(int(nbr::WindowPreset::days30))
    ->Arg(int(nbr::WindowPreset::hour1))
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
