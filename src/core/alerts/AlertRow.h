#pragma once

#include "alerts/Alert.h"
#include "alerts/AlertMatching.h"
#include "alerts/AlertPolicy.h"

#include <QHash>
#include <QList>

#include <optional>

namespace nbr {

// One line of the alert list: the alert with what its policy says about it and where it belongs.
struct AlertRow {
    Alert alert;
    // The policy's display name as the policy list has it now, else as the alert's snapshot had
    // it, else the policy's ID.
    QString policyName;
    Severity severity = Severity::unspecified;
    std::optional<PolicyDocumentation> documentation;
    // The display name of the condition that watches the alert's metric; empty when unknown.
    QString condition;
    AlertTarget target;
    // The matched resource's name, else a name read from the monitored resource's labels.
    QString resourceName;

    friend bool operator==(const AlertRow &, const AlertRow &) = default;
};

namespace AlertRows {

// The rows of the alerts of one or more projects, newest first (by open time; alerts without
// one last, then by name). `policies` holds each project's policies by the workspace's project
// ID; `discovered` each project's resources.
QList<AlertRow> merge(const QList<Alert> &alerts, const QHash<QString, QList<AlertPolicy>> &policies,
    const QHash<QString, QList<Resource>> &discovered);

// The policy of the alert among its project's policies: the same name, or (as one name may hold
// the project's number and the other its ID) the same policy ID.
const AlertPolicy *policyOf(const Alert &alert, const QList<AlertPolicy> &policies);

// The condition of `policy` that watches the alert's metric; the only condition when there is
// one; else the metric's type.
QString condition(const Alert &alert, const AlertPolicy *policy);

// A length of time as the list and notifications write it: "4 min", "2 h 5 min", "3 days".
QString duration(qint64 seconds);

// Whether every word of `text` appears, ignoring case, in the row's severity, policy, resource,
// project or condition. An empty text matches every row.
bool matches(const AlertRow &row, const QString &text);

} // namespace AlertRows
} // namespace nbr
