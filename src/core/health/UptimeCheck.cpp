#include "health/UptimeCheck.h"

#include <QHash>

namespace nbr {

namespace {

// What each selectable region covers: the checker locations that begin with this text.
const QHash<QString, QString> &regionPrefixes()
{
    static const QHash<QString, QString> table{
        {QStringLiteral("USA"), QStringLiteral("usa-")},
        {QStringLiteral("USA_OREGON"), QStringLiteral("usa-oregon")},
        {QStringLiteral("USA_IOWA"), QStringLiteral("usa-iowa")},
        {QStringLiteral("USA_VIRGINIA"), QStringLiteral("usa-virginia")},
        {QStringLiteral("EUROPE"), QStringLiteral("eur-")},
        {QStringLiteral("SOUTH_AMERICA"), QStringLiteral("sa-")},
        {QStringLiteral("ASIA_PACIFIC"), QStringLiteral("apac-")},
    };
    return table;
}

} // namespace

QString UptimeCheck::id() const
{
    return name.section(u'/', -1);
}

bool UptimeCheck::checksFrom(const QString &location) const
{
    if (regions.isEmpty())
        return true;
    for (const auto &region : regions) {
        const auto prefix = regionPrefixes().constFind(region);
        if (prefix == regionPrefixes().cend() || location.startsWith(*prefix))
            return true;
    }
    return false;
}

QString regionTitle(const QString &location)
{
    static const QHash<QString, QString> titles{
        {QStringLiteral("usa-oregon"), QStringLiteral("Oregon")},
        {QStringLiteral("usa-iowa"), QStringLiteral("Iowa")},
        {QStringLiteral("usa-virginia"), QStringLiteral("Virginia")},
        {QStringLiteral("eur-belgium"), QStringLiteral("Belgium")},
        {QStringLiteral("apac-singapore"), QStringLiteral("Singapore")},
        {QStringLiteral("sa-brazil-sao_paulo"), QStringLiteral("São Paulo")},
    };
    return titles.value(location, location);
}

} // namespace nbr
