#include "alerts/AlertDecoding.h"

#include "net/Rfc3339.h"

#include <QJsonArray>

namespace nbr::AlertDecoding {

namespace {

QString text(const QJsonObject &object, const char *key)
{
    // A number or a boolean where text belongs is not text.
    const auto value = object.value(QLatin1String(key));
    return value.isString() ? value.toString() : QString();
}

QJsonObject member(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toObject();
}

std::optional<QDateTime> instant(const QJsonObject &object, const char *key)
{
    const QString value = text(object, key);
    if (value.isEmpty())
        return std::nullopt;
    return Rfc3339::parse(value);
}

Labels labels(const QJsonObject &object)
{
    Labels result;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        if (it.value().isString())
            result.insert(it.key(), it.value().toString());
    }
    return result;
}

Alert::State state(const QString &raw)
{
    if (raw == QLatin1String("OPEN"))
        return Alert::State::open;
    if (raw == QLatin1String("CLOSED"))
        return Alert::State::closed;
    return Alert::State::unspecified;
}

// Only web links: a policy's documentation is written by anyone who may edit policies, and a
// link is something the user may click.
std::optional<QUrl> webLink(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        return std::nullopt;
    return url;
}

std::optional<PolicyDocumentation> documentation(const QJsonObject &json)
{
    const auto value = json.value(QLatin1String("documentation"));
    if (!value.isObject())
        return std::nullopt;
    const auto object = value.toObject();
    PolicyDocumentation doc;
    doc.content = text(object, "content");
    doc.mimeType = text(object, "mimeType");
    doc.subject = text(object, "subject");
    for (const auto &entry : object.value(QLatin1String("links")).toArray()) {
        const auto link = entry.toObject();
        if (const auto url = webLink(text(link, "url")))
            doc.links.append({text(link, "displayName"), *url});
    }
    if (doc.content.isEmpty() && doc.subject.isEmpty() && doc.links.isEmpty())
        return std::nullopt;
    return doc;
}

PolicyCondition condition(const QJsonObject &json)
{
    PolicyCondition result{text(json, "name"), text(json, "displayName"), {}};
    // One of these kinds is set; each says what it watches in its own member.
    static const std::array<std::pair<const char *, const char *>, 5> kinds{{
        {"conditionThreshold", "filter"},
        {"conditionAbsent", "filter"},
        {"conditionMatchedLog", "filter"},
        {"conditionMonitoringQueryLanguage", "query"},
        {"conditionPrometheusQueryLanguage", "query"},
    }};
    for (const auto &[kind, field] : kinds) {
        const auto watched = text(member(json, kind), field);
        if (!watched.isEmpty()) {
            result.filter = watched;
            break;
        }
    }
    return result;
}

} // namespace

Alert alert(const QJsonObject &json, const QString &project)
{
    Alert result;
    result.name = text(json, "name");
    result.project = project;
    result.state = state(text(json, "state"));
    result.openTime = instant(json, "openTime");
    result.closeTime = instant(json, "closeTime");
    const auto resource = member(json, "resource");
    result.resource = {text(resource, "type"), labels(member(resource, "labels"))};
    const auto metric = member(json, "metric");
    result.metric = {text(metric, "type"), labels(member(metric, "labels"))};
    result.logLabels = labels(member(member(json, "log"), "extractedLabels"));
    const auto policy = member(json, "policy");
    result.policy = {text(policy, "name"), text(policy, "displayName"), severityFrom(text(policy, "severity"))};
    return result;
}

QList<Alert> alerts(const QList<QJsonObject> &pages, const QString &project)
{
    QList<Alert> result;
    for (const auto &page : pages) {
        for (const auto &entry : page.value(QLatin1String("alerts")).toArray()) {
            if (!entry.isObject())
                continue;
            Alert one = alert(entry.toObject(), project);
            // Without its name an alert cannot be told apart from the next one, nor told once.
            if (!one.name.isEmpty())
                result.append(std::move(one));
        }
    }
    return result;
}

AlertPolicy policy(const QJsonObject &json)
{
    AlertPolicy result;
    result.name = text(json, "name");
    result.displayName = text(json, "displayName");
    result.severity = severityFrom(text(json, "severity"));
    result.documentation = documentation(json);
    for (const auto &entry : json.value(QLatin1String("conditions")).toArray()) {
        if (entry.isObject())
            result.conditions.append(condition(entry.toObject()));
    }
    // Absent means enabled, as Google writes a policy nobody disabled.
    const auto enabled = json.value(QLatin1String("enabled"));
    result.enabled = !enabled.isBool() || enabled.toBool();
    return result;
}

QList<AlertPolicy> policies(const QList<QJsonObject> &pages)
{
    QList<AlertPolicy> result;
    for (const auto &page : pages) {
        for (const auto &entry : page.value(QLatin1String("alertPolicies")).toArray()) {
            if (!entry.isObject())
                continue;
            AlertPolicy one = policy(entry.toObject());
            if (!one.name.isEmpty())
                result.append(std::move(one));
        }
    }
    return result;
}

} // namespace nbr::AlertDecoding
