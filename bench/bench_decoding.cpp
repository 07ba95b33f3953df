// Decoding a large Cloud Monitoring answer: five pages of about 4 MB each. Compares JSON parsing
// alone with the whole decode (parse + reading every point), so the decoder's own overhead shows.
#include "sources/TimeSeriesDecoding.h"
#include "templates/Templates.h"

#include <QJsonDocument>

#include <benchmark/benchmark.h>

namespace {

QByteArray makePage(int seriesCount, int pointsPerSeries, int pageIndex)
{
    QByteArray json = "{\"timeSeries\":[";
    const qint64 start = 1714564800 + pageIndex * 100000;
    for (int s = 0; s < seriesCount; ++s) {
        if (s)
            json += ',';
        json += "{\"metric\":{\"type\":\"run.googleapis.com/"
                "request_count\",\"labels\":{\"response_code_class\":\"2xx\"}},"
                "\"resource\":{\"type\":\"cloud_run_revision\",\"labels\":{\"service_name\":\"svc"
            + QByteArray::number(s)
            + "\",\"project_id\":\"shop-prod\"}},\"metricKind\":\"GAUGE\","
              "\"valueType\":\"DOUBLE\",\"points\":[";
        for (int p = 0; p < pointsPerSeries; ++p) {
            if (p)
                json += ',';
            const auto end = QDateTime::fromSecsSinceEpoch(start + (pointsPerSeries - p) * 60, Qt::UTC);
            json += "{\"interval\":{\"startTime\":\"" + end.addSecs(-60).toString(Qt::ISODate).toLatin1()
                + "\",\"endTime\":\"" + end.toString(Qt::ISODate).toLatin1()
                + "\"},\"value\":{\"doubleValue\":" + QByteArray::number(12.5 + p % 17 * 0.37) + "}}";
        }
        json += "]}";
    }
    json += "],\"nextPageToken\":\"abc\"}";
    return json;
}

const QList<QByteArray> &pages()
{
    static const QList<QByteArray> list = [] {
        QList<QByteArray> result;
        for (int i = 0; i < 5; ++i)
            result.append(makePage(40, 700, i));
        return result;
    }();
    return list;
}

qint64 totalBytes()
{
    qint64 bytes = 0;
    for (const auto &page : pages())
        bytes += page.size();
    return bytes;
}

void jsonParseOnly(benchmark::State &state)
{
    for (auto _ : state) {
        for (const auto &page : pages())
            benchmark::DoNotOptimize(QJsonDocument::fromJson(page));
    }
    state.SetBytesProcessed(state.iterations() * totalBytes());
}
BENCHMARK(jsonParseOnly)->Unit(benchmark::kMillisecond);

void wholeDecode(benchmark::State &state)
{
    const auto query = nbr::Templates::cloudRun().constFirst().series.constFirst().query;
    qint64 points = 0;
    for (auto _ : state) {
        QList<QJsonObject> objects;
        for (const auto &page : pages())
            objects.append(QJsonDocument::fromJson(page).object());
        const auto series = nbr::TimeSeriesDecoding::parse(objects, QStringLiteral("Requests"), query);
        for (const auto &one : series)
            points += one.points.size();
        benchmark::DoNotOptimize(series);
    }
    state.SetBytesProcessed(state.iterations() * totalBytes());
    state.counters["points/s"] = benchmark::Counter(double(points), benchmark::Counter::kIsRate);
}
BENCHMARK(wholeDecode)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    std::printf("answer: %d pages, %.1f MB\n", int(pages().size()), double(totalBytes()) / 1e6);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
