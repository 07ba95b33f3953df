#include "values/Workspace.h"

#include "values/Json.h"

#include <QJsonArray>

namespace nbr {

QJsonObject Workspace::toJson() const
{
    QJsonArray array;
    for (const auto &entry : projects)
        array.append(entry.toJson());
    return {{QStringLiteral("projects"), array}};
}

Workspace Workspace::fromJson(const QJsonValue &json)
{
    const auto object = Json::object(json, u"workspace");
    Workspace workspace;
    const auto projects = object.value(QStringLiteral("projects"));
    // A null list is an absent one, like every other optional member.
    if (projects.isUndefined() || projects.isNull())
        return workspace;
    if (!projects.isArray())
        Json::fail(u"projects", u"a list");
    for (const auto &value : projects.toArray())
        workspace.projects.append(ProjectEntry::fromJson(value));
    return workspace;
}

size_t qHash(const Workspace &workspace, size_t seed)
{
    return qHashRange(workspace.projects.cbegin(), workspace.projects.cend(), seed);
}

} // namespace nbr
