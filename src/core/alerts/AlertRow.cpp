#include "alerts/AlertRow.h"

#include <QRegularExpression>

#include <algorithm>

namespace nbr::AlertRows {

const AlertPolicy *policyOf(const Alert &alert, const QList<AlertPolicy> &policies)
{
    if (alert.policy.name.isEmpty())
        return nullptr;
    for (const auto &policy : policies) {
        if (policy.name == alert.policy.name)
            return &policy;
    }
    const QString id = alert.policy.name.section(u'/', -1);
    for (const auto &policy : policies) {
        if (policy.name.section(u'/', -1) == id)
            return &policy;
    }
    return nullptr;
}

QString condition(const Alert &alert, const AlertPolicy *policy)
{
    if (policy) {
        if (!alert.metric.type.isEmpty()) {
            // Quoted first: one metric type may begin another ("…/request_count", "…/request_count_x").
            const QString quoted = u'"' + alert.metric.type + u'"';
            for (const auto &condition : policy->conditions) {
                if (condition.filter.contains(quoted))
                    return condition.displayName;
            }
            for (const auto &condition : policy->conditions) {
                if (condition.filter.contains(alert.metric.type))
                    return condition.displayName;
            }
        }
        if (policy->conditions.size() == 1)
            return policy->conditions.constFirst().displayName;
    }
    return alert.metric.type;
}

QList<AlertRow> merge(const QList<Alert> &alerts, const QHash<QString, QList<AlertPolicy>> &policies,
    const QHash<QString, QList<Resource>> &discovered)
{
    QList<AlertRow> rows;
    rows.reserve(alerts.size());
    for (const auto &alert : alerts) {
        AlertRow row;
        row.alert = alert;
        const auto projectPolicies = policies.value(alert.project);
        const AlertPolicy *policy = policyOf(alert, projectPolicies);
        row.policyName = policy && !policy->displayName.isEmpty() ? policy->displayName : alert.policy.displayName;
        if (row.policyName.isEmpty())
            row.policyName = alert.policy.name.section(u'/', -1);
        row.severity = policy ? policy->severity : alert.policy.severity;
        if (policy)
            row.documentation = policy->documentation;
        row.condition = condition(alert, policy);
        row.target = AlertMatching::target(alert, discovered);
        row.resourceName = row.target.resource ? row.target.resource->name
                                               : AlertMatching::resourceName(alert.resource, alert.metric.labels);
        rows.append(std::move(row));
    }
    std::stable_sort(rows.begin(), rows.end(), [](const AlertRow &a, const AlertRow &b) {
        const auto &x = a.alert.openTime;
        const auto &y = b.alert.openTime;
        if (x.has_value() != y.has_value())
            return x.has_value();
        if (x && *x != *y)
            return *x > *y;
        return a.alert.name < b.alert.name;
    });
    return rows;
}

QString duration(qint64 seconds)
{
    const qint64 minutes = std::max<qint64>(1, (seconds + 30) / 60);
    if (minutes < 60)
        return QString::number(minutes) + QStringLiteral(" min");
    const qint64 hours = minutes / 60;
    if (hours < 48) {
        const qint64 rest = minutes % 60;
        return QString::number(hours) + QStringLiteral(" h")
            + (rest ? QStringLiteral(" ") + QString::number(rest) + QStringLiteral(" min") : QString());
    }
    return QString::number(hours / 24) + QStringLiteral(" days");
}

bool matches(const AlertRow &row, const QString &text)
{
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    const QStringList words = text.split(spaces, Qt::SkipEmptyParts);
    const QStringList fields{displayName(row.severity), row.policyName, row.resourceName, row.target.project,
        row.alert.project, row.condition};
    return std::all_of(words.cbegin(), words.cend(), [&](const QString &word) {
        return std::any_of(fields.cbegin(), fields.cend(),
            [&](const QString &field) { return field.contains(word, Qt::CaseInsensitive); });
    });
}

} // namespace nbr::AlertRows
