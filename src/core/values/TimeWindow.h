#pragma once

#include <QDateTime>
#include <QJsonObject>

namespace nbr {

// The charted range. Nothing checks that start lies before end.
struct TimeWindow {
    QDateTime start;
    QDateTime end;

    // end − start in seconds; negative when the window is reversed.
    double duration() const;
    // The step at which sources align and sample the window: the smallest round step that
    // divides it into at most 120 steps, from one minute to one day.
    int alignmentSeconds() const;

    QJsonObject toJson() const;
    static TimeWindow fromJson(const QJsonValue &json);

    friend bool operator==(const TimeWindow &, const TimeWindow &) = default;
};

inline size_t qHash(const TimeWindow &window, size_t seed = 0)
{
    return qHashMulti(seed, window.start, window.end);
}

} // namespace nbr
