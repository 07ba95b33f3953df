#pragma once

#include "overview/Headline.h"
#include "sources/MetricsSource.h"
#include "values/Series.h"
#include "values/TimeWindow.h"

#include <QHash>

#include <memory>

namespace nbr {

// What one kind of one project answered for one window: each headline's series by the value of
// the label that names a resource, over the window and over the same window a day earlier.
struct KindAnswer {
    ResourceKind kind = ResourceKind::cloudRun;
    TimeWindow window;
    // When it was asked; a silent metric's zero line ends a little before it, as a card's does.
    QDateTime readAt;
    // One entry per headline of the kind, in Headlines::of order.
    QList<QHash<QString, Series>> recent;
    // Moved forward by a day onto the window's instants; empty entries when it could not be read.
    QList<QHash<QString, Series>> dayBefore;
    // Why the day before could not be read; the present still shows.
    std::optional<QString> dayBeforeError;
    // List requests made and pages read (a page is one request to Google).
    int lists = 0;
    int pages = 0;
};

// One headline of one resource, picked out of its kind's answer.
struct HeadlineValue {
    // Over the window, as a card draws it (a silent error rate is a line of zeros); no points when
    // the answer had nothing for the resource.
    Series line;
    // The latest point: what a card shows as the value now.
    std::optional<DataPoint> now;
    // The same metric at the same time the day before (the day before's latest point when there is
    // no value now).
    std::optional<double> dayBefore;
};

namespace KindReading {

// Reads every headline of the kind for all of the project's resources at once: per headline one
// list request over the window and one over the day before, sent one after the other. Throws the
// first failure of the present (the kind's error); a failure of the day before is kept in the
// answer and the day before is not asked again for the kind's other headlines.
QCoro::Task<KindAnswer> read(std::shared_ptr<MetricsSource> source, QString project, ResourceKind kind,
    TimeWindow window, QDateTime now, CancelToken cancel = {}, int maxPages = 10);

// The headline (by its place in Headlines::of) of the resource whose match value this is. A
// resource the answer does not name has no value, unless its metric's silence means zero.
HeadlineValue valueOf(const KindAnswer &answer, int headline, const QString &matchValue);

} // namespace KindReading
} // namespace nbr
