#include "values/Instant.h"

namespace nbr::Instant {

QDateTime fromReferenceSeconds(double seconds)
{
    // About 290,000 years either way: far beyond any real instant, and safe from overflow below.
    constexpr double limit = 9.0e12;
    if (!std::isfinite(seconds) || std::fabs(seconds) > limit)
        return {};
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(seconds * 1000.0)) + referenceDateMSecs, Qt::UTC);
}

} // namespace nbr::Instant
