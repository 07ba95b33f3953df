// What one chart costs to draw as its data grows: a repaint with the data already laid out (a
// hover, a window expose) and the first paint after new data (a load's result), at a card's size.
#include "views/chart/MetricChart.h"

#include <QApplication>
#include <QPixmap>

#include "QtBenchmarkMain.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

const QDateTime end(QDate(2026, 3, 2), QTime(12, 0), Qt::UTC);
const nbr::TimeWindow day{end.addSecs(-86400), end};

nbr::Series noisy(qsizetype count)
{
    nbr::Series series{QStringLiteral("p95"), {}};
    series.points.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        const double t = double(i) / double(count);
        series.points.append({day.start.addMSecs(qint64(t * 86'400'000)),
            100 + 40 * std::sin(t * 40) + double((i * 7919) % 97) + (i % 50'000 == 0 ? 400 : 0)});
    }
    return series;
}

struct Chart {
    nbr::MetricChart widget;
    QPixmap canvas{390, 150};

    explicit Chart(qsizetype points)
    {
        widget.resize(390, 150);
        widget.setData({noisy(points)}, nbr::MetricUnit::milliseconds, day);
    }
    void paint() { widget.render(&canvas); }
};

void repaint(benchmark::State &state)
{
    Chart chart(state.range(0));
    chart.paint();
    for (auto _ : state)
        chart.paint();
    state.counters["points"] = double(state.range(0));
    state.counters["drawn"] = double(chart.widget.drawnPointCount());
}
BENCHMARK(repaint)->Arg(0)->Arg(1'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void newDataThenPaint(benchmark::State &state)
{
    Chart chart(state.range(0));
    const QList<nbr::Series> a{noisy(state.range(0))};
    const QList<nbr::Series> b{noisy(state.range(0))};
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        chart.widget.setData(flip ? a : b, nbr::MetricUnit::milliseconds, day);
        chart.paint();
    }
    state.counters["points"] = double(state.range(0));
}
BENCHMARK(newDataThenPaint)->Arg(1'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runWidgetBenchmarks(argc, argv);
}
