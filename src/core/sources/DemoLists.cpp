#include "sources/DemoLists.h"

#include "sources/DemoAlerts.h"
#include "sources/DemoSource.h"

namespace nbr::DemoLists {

QList<QJsonObject> answer(
    const DemoSource &demo, const QString &project, const ListRequest &request, const QDateTime &now)
{
    const QString &collection = request.collection;
    if (collection == QLatin1String("alerts"))
        return DemoAlerts::alerts(demo, project, request, now);
    if (collection == QLatin1String("alertPolicies"))
        return DemoAlerts::policies(project);
    return {QJsonObject()};
}

} // namespace nbr::DemoLists
