// The chart's value axis for any numbers a series can hold: a finite top, and a few finite,
// rising marks from zero, computed in bounded time.
#include "FuzzCheck.h"
#include "chart/ChartMath.h"
#include "chart/ValueAxis.h"
#include "values/MetricUnit.h"

#include <QSet>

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
    // The axis the chart draws: marks whose texts differ, whole marks for whole counts.
    bool whole = true;
    for (const auto &point : series.points)
        whole = whole && (!std::isfinite(point.value) || point.value == std::floor(point.value));
    for (const auto unit :
        {nbr::MetricUnit::count, nbr::MetricUnit::perSecond, nbr::MetricUnit::milliseconds, nbr::MetricUnit::bytes}) {
        const auto label = [unit](double value) { return nbr::format(unit, value); };
        const bool wholeMarks = whole && unit == nbr::MetricUnit::count;
        const auto labelled = nbr::ChartMath::labelledValueMarks(top, label, wholeMarks);
        FUZZ_CHECK(labelled.size() >= 2 && labelled.size() <= 12);
        for (qsizetype i = 1; i < labelled.size(); ++i)
            FUZZ_CHECK(std::isfinite(labelled[i]) && labelled[i] > labelled[i - 1]);
        if (labelled.size() > 2 || labelled[1] != top) { // {0, top} is the last resort
            QSet<QString> texts;
            for (const double mark : labelled)
                texts.insert(label(mark));
            FUZZ_CHECK(texts.size() == labelled.size());
        }
    }
    // The labels drawn: one per mark, all different, rising marks, "0" at the bottom.
    for (const auto unit : nbr::allCases<nbr::MetricUnit>()) {
        const auto axis = nbr::ValueAxis::marks(unit, top, whole && unit == nbr::MetricUnit::count);
        FUZZ_CHECK(axis.size() >= 2 && axis.size() <= 12 && axis.constFirst().text == u"0");
        QSet<QString> texts;
        for (qsizetype i = 0; i < axis.size(); ++i) {
            texts.insert(axis[i].text);
            FUZZ_CHECK(i == 0 || (axis[i].value > axis[i - 1].value && axis[i].value <= top * (1 + 1e-9)));
        }
        FUZZ_CHECK(texts.size() == axis.size());
    }
    return 0;
}
