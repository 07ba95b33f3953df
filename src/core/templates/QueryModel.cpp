#include "templates/QueryModel.h"

#include "values/Hashing.h"
#include "values/Json.h"

#include <QJsonArray>

namespace nbr {

namespace {
const QString resourceLabelKey = QStringLiteral("resourceLabel");
const QString instanceNamePrefixKey = QStringLiteral("instanceNamePrefix");
} // namespace

QJsonObject ResourceMatch::toJson() const
{
    if (kind == Case::instanceNamePrefix)
        return {{instanceNamePrefixKey, QJsonObject()}};
    return {{resourceLabelKey, QJsonObject{{QStringLiteral("_0"), label}}}};
}

ResourceMatch ResourceMatch::fromJson(const QJsonValue &json)
{
    const auto object = Json::object(json, u"match");
    if (object.size() != 1)
        throw DecodingError(QStringLiteral("“match” must hold exactly one case."));
    if (object.contains(instanceNamePrefixKey)) {
        Json::object(object.value(instanceNamePrefixKey), instanceNamePrefixKey);
        return instanceNamePrefix();
    }
    if (object.contains(resourceLabelKey)) {
        const auto payload = Json::object(object.value(resourceLabelKey), resourceLabelKey);
        return resourceLabel(Json::requiredString(payload, u"_0"));
    }
    throw DecodingError(QStringLiteral("“%1” is not a kind of resource match.").arg(object.keys().constFirst()));
}

QJsonObject MetricQuery::toJson() const
{
    QJsonObject object{
        {QStringLiteral("metricType"), metricType},
        {QStringLiteral("resourceType"), resourceType},
        {QStringLiteral("match"), match.toJson()},
        {QStringLiteral("aligner"), rawValue(aligner)},
        {QStringLiteral("scale"), scale},
        {QStringLiteral("emptyMeansZero"), emptyMeansZero},
    };
    Json::insertOptional(object, QStringLiteral("extraFilter"), extraFilter);
    Json::insertOptional(object, QStringLiteral("reducer"), reducer);
    Json::insertOptional(object, QStringLiteral("groupBy"), groupBy);
    return object;
}

MetricQuery MetricQuery::fromJson(const QJsonValue &json)
{
    const auto object = Json::object(json, u"query");
    MetricQuery query;
    query.metricType = Json::requiredString(object, u"metricType");
    query.resourceType = Json::requiredString(object, u"resourceType");
    query.match = ResourceMatch::fromJson(Json::required(object, u"match"));
    query.extraFilter = Json::optionalString(object, u"extraFilter");
    query.aligner = Json::requiredEnum<Aligner>(object, u"aligner");
    query.reducer = Json::optionalEnum<Reducer>(object, u"reducer");
    query.groupBy = Json::optionalString(object, u"groupBy");
    query.scale = Json::requiredDouble(object, u"scale");
    query.emptyMeansZero = Json::requiredBool(object, u"emptyMeansZero");
    return query;
}

QJsonObject DemoProfile::toJson() const
{
    QJsonObject object{
        {QStringLiteral("base"), base},
        {QStringLiteral("swing"), swing},
        {QStringLiteral("noise"), noise},
        {QStringLiteral("incident"), incident},
        {QStringLiteral("integer"), integer},
    };
    Json::insertOptional(object, QStringLiteral("cap"), cap);
    if (groups)
        object.insert(QStringLiteral("groups"), QJsonArray::fromStringList(*groups));
    return object;
}

DemoProfile DemoProfile::fromJson(const QJsonValue &json)
{
    const auto object = Json::object(json, u"demo");
    DemoProfile profile;
    profile.base = Json::requiredDouble(object, u"base");
    profile.swing = Json::requiredDouble(object, u"swing");
    profile.noise = Json::requiredDouble(object, u"noise");
    profile.incident = Json::requiredDouble(object, u"incident");
    profile.integer = Json::requiredBool(object, u"integer");
    profile.cap = Json::optionalDouble(object, u"cap");
    if (const auto groups = Json::optional(object, u"groups")) {
        if (!groups->isArray())
            Json::fail(u"groups", u"a list");
        QList<QString> names;
        for (const auto &name : groups->toArray())
            names.append(Json::string(name, u"groups"));
        profile.groups = names;
    }
    return profile;
}

QJsonObject SeriesQuery::toJson() const
{
    return {{QStringLiteral("name"), name}, {QStringLiteral("query"), query.toJson()},
        {QStringLiteral("demo"), demo.toJson()}};
}

SeriesQuery SeriesQuery::fromJson(const QJsonValue &json)
{
    const auto object = Json::object(json, u"series");
    return {Json::requiredString(object, u"name"), MetricQuery::fromJson(Json::required(object, u"query")),
        DemoProfile::fromJson(Json::required(object, u"demo"))};
}

QJsonObject PanelTemplate::toJson() const
{
    QJsonArray seriesArray;
    for (const auto &one : series)
        seriesArray.append(one.toJson());
    QJsonObject object{{QStringLiteral("id"), id}, {QStringLiteral("title"), title},
        {QStringLiteral("unit"), rawValue(unit)}, {QStringLiteral("series"), seriesArray}};
    Json::insertOptional(object, QStringLiteral("noDataNote"), noDataNote);
    return object;
}

PanelTemplate PanelTemplate::fromJson(const QJsonValue &json)
{
    const auto object = Json::object(json, u"panel");
    PanelTemplate panel;
    panel.id = Json::requiredString(object, u"id");
    panel.title = Json::requiredString(object, u"title");
    panel.unit = Json::requiredEnum<MetricUnit>(object, u"unit");
    const auto seriesValue = Json::required(object, u"series");
    if (!seriesValue.isArray())
        Json::fail(u"series", u"a list");
    for (const auto &one : seriesValue.toArray())
        panel.series.append(SeriesQuery::fromJson(one));
    panel.noDataNote = Json::optionalString(object, u"noDataNote");
    return panel;
}

size_t qHash(const ResourceMatch &match, size_t seed)
{
    return qHashMulti(seed, int(match.kind), match.label);
}

size_t qHash(const MetricQuery &query, size_t seed)
{
    seed = qHashMulti(seed, query.metricType, query.resourceType, query.match, int(query.aligner), query.scale,
        query.emptyMeansZero, query.reducer ? int(*query.reducer) : -1);
    seed = qHashOptional(query.extraFilter, seed);
    return qHashOptional(query.groupBy, seed);
}

size_t qHash(const DemoProfile &profile, size_t seed)
{
    seed = qHashMulti(seed, profile.base, profile.swing, profile.noise, profile.incident, profile.integer);
    seed = qHashOptional(profile.cap, seed);
    return qHashOptional(profile.groups, seed);
}

size_t qHash(const SeriesQuery &series, size_t seed)
{
    return qHashMulti(seed, series.name, series.query, series.demo);
}

size_t qHash(const PanelTemplate &panel, size_t seed)
{
    seed = qHashMulti(
        seed, panel.id, panel.title, int(panel.unit), qHashRange(panel.series.cbegin(), panel.series.cend()));
    return qHashOptional(panel.noDataNote, seed);
}

} // namespace nbr
