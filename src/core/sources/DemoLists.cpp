#include "sources/DemoLists.h"

#include "sources/DemoAlerts.h"
#include "sources/DemoGroupedSeries.h"
#include "sources/DemoHealth.h"
#include "sources/DemoSource.h"

namespace nbr::DemoLists {

QList<QJsonObject> answer(
    const DemoSource &demo, const QString &project, const ListRequest &request, const QDateTime &now)
{
    if (request.collection == QLatin1String("alerts"))
        return DemoAlerts::alerts(demo, project, request, now);
    if (request.collection == QLatin1String("alertPolicies"))
        return DemoAlerts::policies(project);
    if (auto health = DemoHealth::answer(demo, project, request, now))
        return *health;
    if (request.collection == u"timeSeries")
        return DemoGroupedSeries::answer(demo, project, request);
    return {QJsonObject()};
}

} // namespace nbr::DemoLists
