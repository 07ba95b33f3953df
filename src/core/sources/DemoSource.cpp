#include "sources/DemoSource.h"

#include "sources/DemoLists.h"

#include "values/Instant.h"

#include <cmath>
#include <numbers>

namespace nbr {

const QString DemoSource::projectID = QStringLiteral("demo-shop-prod");

namespace {

// Real monitoring data arrives a little late; the demo mimics that by stopping short of now.
constexpr double freshnessLagSeconds = 120;

// SplitMix64 of the state, as a double in [0, 1).
double unit(quint64 x)
{
    quint64 z = x + 0x9E3779B97F4A7C15ULL;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    z = z ^ (z >> 31);
    return double(z >> 11) * 0x1.0p-53;
}

// The larger of zero and a ramp rising over `rise` seconds, holding at 1 and falling over the last
// `fall` seconds of a span of `length` seconds; e is the time since the span began.
double ramp(double e, double length, double rise, double fall)
{
    if (e < 0 || e > length)
        return 0;
    return std::min({e / rise, 1.0, (length - e) / fall});
}

Resource demoResource(
    ResourceKind kind, const QString &project, const char *name, Labels labels = {}, bool scopedMatch = false)
{
    const auto text = QString::fromLatin1(name);
    std::optional<QString> matchValue;
    if (scopedMatch)
        matchValue = project + u':' + text;
    return Resource(kind, project, text, matchValue, std::move(labels));
}

} // namespace

DemoSource::DemoSource(const QDateTime &launchedAt, QTimeZone zone, Clock clock, Delays delays)
    : incidentStart(launchedAt.addSecs(-2100))
    , calendar(std::move(zone))
    , m_clock(std::move(clock))
    , m_delays(delays)
{
}

QList<Resource> DemoSource::resources(const QString &p)
{
    const Labels incident{{QStringLiteral("demo.incident"), QStringLiteral("1")}};
    const auto engine = [](const char *name) { return Labels{{QStringLiteral("engine"), QString::fromLatin1(name)}}; };
    auto postgresIncident = engine("postgresql");
    postgresIncident.insert(incident);
    using K = ResourceKind;
    return {
        demoResource(K::cloudRun, p, "checkout-api", incident),
        demoResource(K::cloudRun, p, "web-frontend"),
        demoResource(K::cloudRun, p, "image-resizer"),
        demoResource(K::cloudSQL, p, "orders-db", postgresIncident, true),
        demoResource(K::cloudSQL, p, "inventory-db", engine("mysql"), true),
        demoResource(K::loadBalancer, p, "shop-lb", incident),
        demoResource(K::instanceGroup, p, "batch-workers"),
        demoResource(K::bucket, p, "shop-product-images"),
        demoResource(K::bucket, p, "shop-backups"),
        // The service names Cloud Monitoring reports in the consumed-API "service" label.
        demoResource(K::api, p, "storage.googleapis.com"),
        demoResource(K::api, p, "pubsub.googleapis.com"),
        demoResource(K::api, p, "sqladmin.googleapis.com"),
    };
}

QCoro::Task<QList<Resource>> DemoSource::discover(QString project, CancelToken cancel)
{
    const auto self = shared_from_this(); // outlive the caller's pointer until done
    co_await sleepFor(m_delays.discover, cancel);
    co_return resources(project);
}

QCoro::Task<QList<Series>> DemoSource::fetch(
    PanelTemplate panel, Resource resource, TimeWindow window, CancelToken cancel, std::shared_ptr<FetchNotes> notes)
{
    const auto self = shared_from_this();
    co_await sleepFor(m_delays.fetch, cancel);
    if (notes)
        notes->generated = true; // never paged
    co_return series(panel, resource, window);
}

QCoro::Task<QList<QJsonObject>> DemoSource::list(QString project, ListRequest request, CancelToken cancel)
{
    const auto self = shared_from_this();
    co_await sleepFor(m_delays.fetch, cancel);
    co_return DemoLists::answer(*this, project, request, m_clock.now());
}

QList<Series> DemoSource::series(const PanelTemplate &panel, const Resource &resource, const TimeWindow &window) const
{
    const double step = window.alignmentSeconds();
    const double first = std::ceil(Instant::toUnixSeconds(window.start) / step) * step;
    const double last = Instant::toUnixSeconds(std::min(m_clock.now(), window.end)) - freshnessLagSeconds;
    QList<QDateTime> instants;
    for (double t = first; t <= last; t = first + double(instants.size()) * step)
        instants.append(Instant::fromUnixSeconds(t));
    const bool incident = resource.labels.value(QStringLiteral("demo.incident")) == u"1";
    QList<Moment> moments;
    moments.reserve(instants.size());
    for (const auto &t : instants)
        moments.append(moment(t, incident));

    const QString keyPrefix = resource.id() + u'|' + panel.id + u'|';
    QList<Series> result;
    for (const auto &query : panel.series) {
        const auto groups = query.demo.groups.value_or(QList<QString>{query.name});
        for (qsizetype i = 0; i < groups.size(); ++i) {
            const double share = query.demo.groups ? std::pow(0.45, double(i)) : 1.0;
            const auto hash = fnv1a(QString(keyPrefix + groups[i]));
            Series line{groups[i], {}};
            line.points.reserve(instants.size());
            for (qsizetype k = 0; k < instants.size(); ++k)
                line.points.append(DataPoint{instants[k], valueAt(hash, query.demo, share, incident, moments[k])});
            result.append(std::move(line));
        }
    }
    return result;
}

double DemoSource::value(
    const QString &key, const DemoProfile &demo, double share, bool incident, const QDateTime &at) const
{
    return valueAt(fnv1a(key), demo, share, incident, moment(at, incident && demo.incident != 1));
}

DemoSource::Moment DemoSource::moment(const QDateTime &at, bool withIntensity) const
{
    const auto local = at.toTimeZone(calendar);
    const auto time = local.time();
    const int weekday = local.date().dayOfWeek(); // 6 Saturday, 7 Sunday; 0 when unknown
    return {Instant::toUnixSeconds(at), time.isValid() ? time.hour() + time.minute() / 60.0 : 0,
        weekday == 6 || weekday == 7, withIntensity ? intensity(at, local) : 0.0};
}

double DemoSource::valueAt(quint64 h, const DemoProfile &d, double share, bool incident, const Moment &moment)
{
    constexpr double pi = std::numbers::pi;
    const double level = (unit(h) * 0.6 + 0.7) * d.base;
    const double daily = ((0.5 - 0.5 * std::cos((moment.hours - 4) * 2 * pi / 24)) * 2 - 1) * d.swing + 1;
    double v = share * level * daily;
    if (moment.weekend)
        v *= d.swing * -0.3 + 1;

    // Smooth wobble: a cosine-eased blend between random values at five-minute marks.
    const double m = moment.unixSeconds / 60.0;
    const double bucketFloor = std::floor(m / 5);
    const auto b = quint64(qint64(bucketFloor));
    const double c = std::cos((m / 5 - bucketFloor) * pi);
    const double p = unit(h + b) * 2 - 1;
    const double q = unit(h + b + 1) * 2 - 1;
    const double smooth = (0.5 - c * 0.5) * (q - p) + p;
    // Jitter: a fresh random value every minute.
    const auto r = quint64(qint64(std::round(m)));
    const double jitter = unit(h ^ (31 * r)) * 2 - 1;
    v *= (jitter * 0.4 + smooth * 0.8) * d.noise + 1;

    if (incident && d.incident != 1)
        v *= moment.intensity * (d.incident - 1) + 1;
    if (d.cap && *d.cap < v)
        v = *d.cap;
    if (!(v >= 0))
        v = 0;
    if (d.integer)
        v = std::round(v);
    return v;
}

QDateTime DemoSource::firstInstantOfDay(const QDate &date, const QTimeZone &zone)
{
    const QDateTime start = date.startOfDay(zone);
    if (!start.isValid())
        return start;
    // Where clocks go back across midnight, midnight happens twice and Qt may pick the second;
    // the day begins at the first. (Where midnight is skipped, Qt's answer, the end of the gap, stands.)
    const qint64 at = start.toSecsSinceEpoch();
    const int offsetBefore = zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(at - 3 * 3600, Qt::UTC));
    if (offsetBefore == start.offsetFromUtc())
        return start;
    const qint64 earlier = QDateTime(date, QTime(0, 0), Qt::UTC).toSecsSinceEpoch() - offsetBefore;
    if (earlier < at && zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(earlier, Qt::UTC)) == offsetBefore)
        return QDateTime::fromSecsSinceEpoch(earlier, Qt::UTC);
    return start;
}

double DemoSource::incidentIntensity(const QDateTime &at) const
{
    return intensity(at, at.toTimeZone(calendar));
}

double DemoSource::intensity(const QDateTime &at, const QDateTime &local) const
{
    const double elapsed = double(at.toMSecsSinceEpoch() - incidentStart.toMSecsSinceEpoch()) / 1000.0;
    const double main = ramp(elapsed, incidentLength, 240, 360);

    // The nightly blip: 20 minutes at half strength from 02:10 local time.
    const QDateTime startOfDay = firstInstantOfDay(local.date(), calendar);
    if (!startOfDay.isValid())
        return main;
    const QDateTime blipStart = startOfDay.addSecs(130 * 60);
    const double sinceBlip = double(at.toMSecsSinceEpoch() - blipStart.toMSecsSinceEpoch()) / 1000.0;
    const double blip = 0.5 * ramp(sinceBlip, 1200, 240, 360);
    return main <= blip ? blip : main;
}

quint64 DemoSource::fnv1a(QStringView text)
{
    quint64 hash = 0xCBF29CE484222325ULL;
    for (const char byte : text.toUtf8()) {
        hash ^= quint64(static_cast<unsigned char>(byte));
        hash *= 0x100000001B3ULL;
    }
    return hash;
}

} // namespace nbr
