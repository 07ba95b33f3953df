// The chart's value axis for any numbers a series can hold: a finite top, and a few finite,
// rising marks from zero, computed in bounded time.
#include "ChartMath.h"
#include "FuzzCheck.h"

#include <cmath>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    nbr::Series series{QStringLiteral("s"), {}};
    const QDateTime start(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);
    for (size_t offset = 0; offset + sizeof(double) <= size && series.points.size() < 64; offset += sizeof(double)) {
        double value;
        std::memcpy(&value, data + offset, sizeof value);
        series.points.append({start.addSecs(60 * series.points.size()), value});
    }
    const double top = nbr::ChartMath::yMax({series});
    FUZZ_CHECK(std::isfinite(top) && top > 0 && top <= 1e300);
    for (const auto &point : series.points)
        if (std::isfinite(point.value) && point.value > 0)
            FUZZ_CHECK(point.value <= top || top == 1e300);
    const auto marks = nbr::ChartMath::valueMarks(top);
    FUZZ_CHECK(marks.size() >= 2 && marks.size() <= 12);
    FUZZ_CHECK(marks.constFirst() == 0);
    for (qsizetype i = 1; i < marks.size(); ++i)
        FUZZ_CHECK(std::isfinite(marks[i]) && marks[i] > marks[i - 1] && marks[i] <= top * (1 + 1e-9));
    return 0;
}
