#include "alerts/AlertRequests.h"

namespace nbr::AlertRequests {

ListRequest openAlerts()
{
    return {QStringLiteral("alerts"),
        {{QStringLiteral("filter"), QString::fromLatin1(openFilter)},
            {QStringLiteral("pageSize"), QString::number(pageSize)}},
        5};
}

ListRequest recentlyClosed(int count)
{
    return {QStringLiteral("alerts"),
        {{QStringLiteral("filter"), QString::fromLatin1(closedFilter)},
            {QStringLiteral("orderBy"), QStringLiteral("closeTime desc")},
            {QStringLiteral("pageSize"), QString::number(count)}},
        1};
}

ListRequest policies()
{
    return {QStringLiteral("alertPolicies"), {{QStringLiteral("pageSize"), QString::number(pageSize)}}, 5};
}

} // namespace nbr::AlertRequests
