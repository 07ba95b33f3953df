#pragma once

#include <QApplication>

#include <benchmark/benchmark.h>

// The main() of a benchmark that draws widgets: an offscreen application around Google Benchmark.
inline int runWidgetBenchmarks(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
