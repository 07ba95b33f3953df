#pragma once

#include <QDateTime>

#include <cmath>

namespace nbr {

// Instants are QDateTime values in UTC. JSON documents carry them as seconds (with fraction)
// since 2001-01-01 00:00:00 UTC, the reference date of the files this app has always written.
namespace Instant {

inline constexpr qint64 referenceDateMSecs = 978307200000; // 2001-01-01T00:00:00Z

inline double toReferenceSeconds(const QDateTime &instant)
{
    return double(instant.toMSecsSinceEpoch() - referenceDateMSecs) / 1000.0;
}

// Invalid (null) for values that are not finite or lie beyond what a QDateTime can hold.
QDateTime fromReferenceSeconds(double seconds);

inline QDateTime fromUnixSeconds(double seconds)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(seconds * 1000.0)), Qt::UTC);
}

// ISO 8601 in UTC, to the second ("2026-03-02T12:00:00Z"), as the exports write instants.
inline QString isoText(const QDateTime &instant)
{
    return instant.toUTC().toString(Qt::ISODate);
}

inline double toUnixSeconds(const QDateTime &instant)
{
    return double(instant.toMSecsSinceEpoch()) / 1000.0;
}

} // namespace Instant
} // namespace nbr
