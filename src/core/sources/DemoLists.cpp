#include "sources/DemoLists.h"

#include "sources/DemoSource.h"

namespace nbr::DemoLists {

QList<QJsonObject> answer(
    const DemoSource &demo, const QString &project, const ListRequest &request, const QDateTime &now)
{
    Q_UNUSED(demo);
    Q_UNUSED(project);
    Q_UNUSED(request);
    Q_UNUSED(now);
    return {QJsonObject()};
}

} // namespace nbr::DemoLists
