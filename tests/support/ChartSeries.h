#pragma once

#include "values/Series.h"

#include <QDateTime>
#include <QTest>

#include <limits>

namespace nbr::test {

// The chart's tests, of its arithmetic and of the widget, draw the same series.

inline const QDateTime noon(QDate(2026, 3, 2), QTime(12, 0), Qt::UTC);

// One point a minute from an hour before noon.
inline Series line(const QString &name, const QList<double> &values)
{
    Series series{name, {}};
    for (qsizetype i = 0; i < values.size(); ++i)
        series.points.append({noon.addSecs(-3600 + 60 * i), values[i]});
    return series;
}

// A `top` column of finite values at the edges of what a double holds, subnormals and the
// largest included, and an ordinary one.
inline void addAnyFiniteTop()
{
    QTest::addColumn<double>("top");
    QTest::newRow("smallest subnormal") << 5e-324;
    QTest::newRow("subnormal") << 1e-322;
    QTest::newRow("smallest normal") << 2.2e-308;
    QTest::newRow("tiny") << 1e-300;
    QTest::newRow("axis cap") << 1e300;
    QTest::newRow("largest double") << std::numeric_limits<double>::max();
    QTest::newRow("ordinary") << 108.0;
}

} // namespace nbr::test
