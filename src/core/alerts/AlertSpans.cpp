#include "alerts/AlertSpans.h"

#include <algorithm>

namespace nbr::AlertSpans {

QList<AlertSpan> spans(const QList<AlertRow> &rows, const QString &resourceID, const TimeWindow &window,
    const QDateTime &now, const QStringList &panelMetrics)
{
    QList<AlertSpan> result;
    for (const auto &row : rows) {
        if (!row.target.resource || row.target.resource->id() != resourceID || !row.alert.openTime)
            continue;
        const bool open = row.alert.isOpen();
        std::optional<QDateTime> end = open ? std::optional<QDateTime>(now) : row.alert.closeTime;
        if (!end)
            continue;
        const QDateTime start = *row.alert.openTime;
        // An alert opened after `now` (clocks disagree) still shows as a sliver at its start.
        if (*end < start)
            end = start;
        if (start > window.end || *end < window.start)
            continue;
        result.append({row.alert.name, row.policyName, row.severity, start, *end, open,
            !row.alert.metric.type.isEmpty() && panelMetrics.contains(row.alert.metric.type)});
    }
    std::stable_sort(result.begin(), result.end(), [](const AlertSpan &a, const AlertSpan &b) {
        return a.start != b.start ? a.start < b.start : a.alertName < b.alertName;
    });
    return result;
}

std::optional<AlertSpan> at(const QList<AlertSpan> &spans, const QDateTime &instant)
{
    const AlertSpan *best = nullptr;
    for (const auto &span : spans) {
        if (instant < span.start || instant > span.end)
            continue;
        if (!best || span.severity < best->severity || (span.severity == best->severity && span.start > best->start))
            best = &span;
    }
    return best ? std::optional<AlertSpan>(*best) : std::nullopt;
}

} // namespace nbr::AlertSpans
