#include "values/Resource.h"

#include "values/Json.h"

namespace nbr {

Resource::Resource(
    ResourceKind resourceKind, QString projectID, QString resourceName, std::optional<QString> match, Labels extra)
    : kind(resourceKind)
    , project(std::move(projectID))
    , name(std::move(resourceName))
    , matchValue(match.value_or(name))
    , labels(std::move(extra))
{
}

QString Resource::id() const
{
    return project + u'/' + rawValue(kind) + u'/' + name;
}

std::optional<QString> Resource::detail() const
{
    const auto engine = labels.value(QStringLiteral("engine"));
    if (engine == u"postgresql")
        return QStringLiteral("PostgreSQL");
    if (engine == u"mysql")
        return QStringLiteral("MySQL");
    return std::nullopt;
}

QJsonObject Resource::toJson() const
{
    QJsonObject labelObject;
    for (auto it = labels.cbegin(); it != labels.cend(); ++it)
        labelObject.insert(it.key(), it.value());
    return {
        {QStringLiteral("kind"), rawValue(kind)},
        {QStringLiteral("project"), project},
        {QStringLiteral("name"), name},
        {QStringLiteral("matchValue"), matchValue},
        {QStringLiteral("labels"), labelObject},
    };
}

Resource Resource::fromJson(const QJsonValue &json)
{
    const auto object = Json::object(json, u"Resource");
    Resource resource;
    resource.kind = Json::requiredEnum<ResourceKind>(object, u"kind");
    resource.project = Json::requiredString(object, u"project");
    resource.name = Json::requiredString(object, u"name");
    resource.matchValue = Json::requiredString(object, u"matchValue");
    const auto labelObject = Json::object(Json::required(object, u"labels"), u"labels");
    for (auto it = labelObject.begin(); it != labelObject.end(); ++it) {
        if (!it.value().isString())
            throw DecodingError(QStringLiteral("The label “%1” is not a text.").arg(it.key()));
        resource.labels.insert(it.key(), it.value().toString());
    }
    return resource;
}

size_t qHash(const Resource &resource, size_t seed)
{
    seed = qHashMulti(seed, static_cast<int>(resource.kind), resource.project, resource.name, resource.matchValue);
    for (auto it = resource.labels.cbegin(); it != resource.labels.cend(); ++it)
        seed = qHashMulti(seed, it.key(), it.value());
    return seed;
}

} // namespace nbr
