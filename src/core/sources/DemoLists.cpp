#include "sources/DemoLists.h"

#include "sources/DemoHealth.h"
#include "sources/DemoSource.h"

namespace nbr::DemoLists {

QList<QJsonObject> answer(
    const DemoSource &demo, const QString &project, const ListRequest &request, const QDateTime &now)
{
    if (auto health = DemoHealth::answer(demo, project, request, now))
        return *health;
    return {QJsonObject()};
}

} // namespace nbr::DemoLists
