#include "alerts/AlertMatching.h"

#include <array>

namespace nbr::AlertMatching {

namespace {

struct Rule {
    const char *type;
    ResourceKind kind;
    const char *label;
};

// The monitored resource types the panel templates chart, and the label each filters on.
constexpr std::array<Rule, 6> rules{{
    {"cloud_run_revision", ResourceKind::cloudRun, "service_name"},
    {"cloudsql_database", ResourceKind::cloudSQL, "database_id"},
    {"https_lb_rule", ResourceKind::loadBalancer, "url_map_name"},
    {"instance_group", ResourceKind::instanceGroup, "instance_group_name"},
    {"gcs_bucket", ResourceKind::bucket, "bucket_name"},
    {"consumed_api", ResourceKind::api, "service"},
}};

const Rule *ruleFor(const QString &type)
{
    for (const auto &rule : rules) {
        if (type == QLatin1String(rule.type))
            return &rule;
    }
    return nullptr;
}

const QString vmType = QStringLiteral("gce_instance");
const QString instanceName = QStringLiteral("instance_name");

} // namespace

std::optional<Resource> resource(
    const MonitoredResource &monitored, const Labels &metricLabels, const QList<Resource> &discovered)
{
    if (monitored.type == vmType) {
        // The instance group panels select their VMs the same way.
        const QString vm = metricLabels.value(instanceName);
        if (vm.isEmpty())
            return std::nullopt;
        const Resource *best = nullptr;
        for (const auto &candidate : discovered) {
            if (candidate.kind == ResourceKind::instanceGroup && vm.startsWith(candidate.matchValue + u'-')
                && (!best || candidate.matchValue.size() > best->matchValue.size()))
                best = &candidate;
        }
        return best ? std::optional<Resource>(*best) : std::nullopt;
    }
    const Rule *rule = ruleFor(monitored.type);
    if (!rule)
        return std::nullopt;
    const QString value = monitored.labels.value(QLatin1String(rule->label));
    if (value.isEmpty())
        return std::nullopt;
    for (const auto &candidate : discovered) {
        if (candidate.kind == rule->kind && candidate.matchValue == value)
            return candidate;
    }
    return std::nullopt;
}

AlertTarget target(const Alert &alert, const QHash<QString, QList<Resource>> &discovered)
{
    QString project = alert.project;
    const QString watched = alert.resource.labels.value(QStringLiteral("project_id"));
    if (!watched.isEmpty() && discovered.contains(watched))
        project = watched;
    return {project, resource(alert.resource, alert.metric.labels, discovered.value(project))};
}

QString resourceName(const MonitoredResource &monitored, const Labels &metricLabels)
{
    if (monitored.type == vmType) {
        const QString vm = metricLabels.value(instanceName);
        if (!vm.isEmpty())
            return vm;
    } else if (const Rule *rule = ruleFor(monitored.type)) {
        QString value = monitored.labels.value(QLatin1String(rule->label));
        // A database ID is "project:instance"; the instance is what the user knows it by.
        if (rule->kind == ResourceKind::cloudSQL && value.contains(u':'))
            value = value.section(u':', -1);
        if (!value.isEmpty())
            return value;
    }
    return monitored.type;
}

} // namespace nbr::AlertMatching
