#pragma once

#include "alerts/Alert.h"

#include <QList>
#include <QString>

#include <optional>

namespace nbr {

// What an alert policy tells the people it alerts. Shown as plain text only: it is never run,
// nothing in it is loaded from the network, and its links open only when clicked.
struct PolicyDocumentation {
    QString content;
    // "text/markdown" as Google stores it; the text is shown as it stands either way.
    QString mimeType;
    // The subject line of notifications, when the policy gives one.
    QString subject;
    struct Link {
        QString displayName;
        QUrl url;
        friend bool operator==(const Link &, const Link &) = default;
    };
    QList<Link> links;

    friend bool operator==(const PolicyDocumentation &, const PolicyDocumentation &) = default;
};

// One of a policy's conditions: its name and the filter or query it watches, which is how an
// alert's metric is traced back to the condition that opened it.
struct PolicyCondition {
    QString name;
    QString displayName;
    // The monitoring filter of a threshold or absence condition, the log filter of a log match,
    // or the query of a query-language condition.
    QString filter;
    friend bool operator==(const PolicyCondition &, const PolicyCondition &) = default;
};

// An alert policy of Cloud Monitoring, as far as the alert list needs it.
struct AlertPolicy {
    QString name;
    QString displayName;
    Severity severity = Severity::unspecified;
    std::optional<PolicyDocumentation> documentation;
    QList<PolicyCondition> conditions;
    bool enabled = true;

    friend bool operator==(const AlertPolicy &, const AlertPolicy &) = default;
};

} // namespace nbr
