#pragma once

#include "alerts/AlertRow.h"
#include "values/TimeWindow.h"

#include <QList>

#include <optional>

namespace nbr {

// The stretch of a chart to shade for one alert, with the policy's name as its label.
struct AlertSpan {
    QString alertName;
    QString label;
    Severity severity = Severity::unspecified;
    QDateTime start;
    // The close time, or now while the alert is open.
    QDateTime end;
    bool open = false;
    // The alert's metric is one the panel charts (only when asked for a panel's metric types).
    bool onPanel = false;

    friend bool operator==(const AlertSpan &, const AlertSpan &) = default;
};

namespace AlertSpans {

// The spans of the alerts that belong to the resource (by its ID) and reach into the window,
// oldest first. Open alerts reach to `now`; an alert without an open time, or closed without a
// close time, has no span. Spans are not cut to the window: the chart clips what it draws.
// `panelMetrics`: the metric types of the panel the spans are for, to mark which alerts watch
// what the panel shows.
QList<AlertSpan> spans(const QList<AlertRow> &rows, const QString &resourceID, const TimeWindow &window,
    const QDateTime &now, const QStringList &panelMetrics = {});

// The alert for the read-out at an instant: of the spans holding it (ends included), the most
// severe, then the one opened last.
std::optional<AlertSpan> at(const QList<AlertSpan> &spans, const QDateTime &instant);

} // namespace AlertSpans
} // namespace nbr
