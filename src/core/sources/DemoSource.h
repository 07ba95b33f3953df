#pragma once

#include "sources/MetricsSource.h"
#include "values/Clock.h"

#include <QTimeZone>

#include <functional>

namespace nbr {

// The pauses that make the demo feel like a network: a discovery and a fetch.
struct DemoDelays {
    std::chrono::milliseconds discover{300};
    std::chrono::milliseconds fetch{60};
};

// Synthetic data of a made-up shop: a daily rhythm in local time, a weekend dip, smooth random
// wobble and jitter, and an incident that began shortly before launch. Every value is a pure
// function of the series' identity, the instant, the time zone and the incident timing, so a
// reload redraws exactly the same line.
class DemoSource : public MetricsSource
{
public:
    using Delays = DemoDelays;

    static const QString projectID;

    // The incident starts 35 minutes before launch and lasts 90 minutes.
    DemoSource(const QDateTime &launchedAt, QTimeZone calendar, Clock clock = {}, Delays delays = {});

    QDateTime incidentStart;
    double incidentLength = 5400;
    // Time of day and weekday are read in this zone.
    QTimeZone calendar;

    static QList<Resource> resources(const QString &project);

    QCoro::Task<QList<Resource>> discover(QString project, CancelToken cancel = {}) override;
    QCoro::Task<QList<Series>> fetch(PanelTemplate panel, Resource resource, TimeWindow window, CancelToken cancel = {},
        std::shared_ptr<FetchNotes> notes = {}) override;
    // Pages as Google would answer them, made up by DemoLists from the same clock and incident.
    QCoro::Task<QList<QJsonObject>> list(QString project, ListRequest request, CancelToken cancel = {}) override;

    // The work of fetch, without the wait.
    QList<Series> series(const PanelTemplate &panel, const Resource &resource, const TimeWindow &window) const;
    double value(const QString &key, const DemoProfile &demo, double share, bool incident, const QDateTime &at) const;
    // 0 to 1: the main incident's ramp, or the nightly 02:10 blip at half strength.
    double incidentIntensity(const QDateTime &at) const;

    static quint64 fnv1a(QStringView text);
    // The first instant of a day in a zone, also on days whose midnight happens twice.
    static QDateTime firstInstantOfDay(const QDate &date, const QTimeZone &zone);

private:
    // What one instant means in the calendar, worked out once for every line sampled at it.
    struct Moment {
        double unixSeconds;
        double hours;
        bool weekend;
        double intensity;
    };
    // The incident's intensity is worked out only for lines that show the incident.
    Moment moment(const QDateTime &at, bool withIntensity) const;
    double intensity(const QDateTime &at, const QDateTime &local) const;
    static double valueAt(quint64 hash, const DemoProfile &demo, double share, bool incident, const Moment &moment);

    Clock m_clock;
    Delays m_delays;
};

} // namespace nbr
