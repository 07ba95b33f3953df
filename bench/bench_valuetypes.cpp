// Formatting runs for every card value and every axis label on each repaint.
#include "values/MetricUnit.h"
#include "values/TimeWindow.h"

#include <benchmark/benchmark.h>

static void formatCount(benchmark::State &state)
{
    double value = 0.37;
    for (auto _ : state) {
        benchmark::DoNotOptimize(nbr::format(nbr::MetricUnit::count, value));
        value = value * 1.7 + 0.1;
        if (value > 1e9)
            value = 0.37;
    }
}
BENCHMARK(formatCount);

static void formatBytes(benchmark::State &state)
{
    double value = 17;
    for (auto _ : state) {
        benchmark::DoNotOptimize(nbr::format(nbr::MetricUnit::bytes, value));
        value = value * 3.1;
        if (value > 1e15)
            value = 17;
    }
}
BENCHMARK(formatBytes);

BENCHMARK_MAIN();
