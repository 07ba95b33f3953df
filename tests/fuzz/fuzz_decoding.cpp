// A Cloud Monitoring page, as Google (or anything in between) may send it.
#include "FuzzCheck.h"
#include "sources/TimeSeriesDecoding.h"
#include "values/TextOrder.h"

#include <QJsonDocument>
#include <QJsonObject>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto document = QJsonDocument::fromJson(nbr::fuzz::bytes(data, size));
    if (!document.isObject())
        return 0;
    nbr::MetricQuery query;
    query.scale = 0.5;
    query.groupBy = QStringLiteral("resource.labels.service_name");
    const auto grouped = nbr::TimeSeriesDecoding::parse({document.object()}, QStringLiteral("s"), query);
    for (qsizetype i = 0; i < grouped.size(); ++i) {
        // Points come out in time order; series by name in the app's text order.
        for (qsizetype k = 1; k < grouped[i].points.size(); ++k)
            FUZZ_CHECK(grouped[i].points[k - 1].date <= grouped[i].points[k].date);
        // JSON holds no infinities and an int64 outside its range is no value: every value is finite.
        for (const auto &point : grouped[i].points)
            FUZZ_CHECK(point.date.isValid() && std::isfinite(point.value));
        if (i > 0)
            FUZZ_CHECK(!nbr::TextOrder::less(grouped[i].name, grouped[i - 1].name));
    }
    // Without grouping every series keeps the query's name, and there are as many.
    query.groupBy.reset();
    const auto plain = nbr::TimeSeriesDecoding::parse({document.object()}, QStringLiteral("s"), query);
    FUZZ_CHECK(plain.size() == grouped.size());
    for (const auto &series : plain)
        FUZZ_CHECK(series.name == u"s");
    return 0;
}
