#pragma once

#include "values/RawValue.h"
#include "values/Resource.h"

#include <QDateTime>
#include <QString>
#include <QUrl>

#include <optional>

namespace nbr {

// How bad an alert policy says its alerts are; the raw value is Google's. Ordered from the most
// severe, so sorting by the case puts critical alerts first.
enum class Severity { critical, error, warning, unspecified };

template <> struct RawValues<Severity> {
    static constexpr std::array<const char *, 4> texts{"CRITICAL", "ERROR", "WARNING", "SEVERITY_UNSPECIFIED"};
};

// "Critical", "Error", "Warning", "No severity".
QString displayName(Severity severity);
// Google's text, or unspecified for anything else (a newer level, a missing one).
Severity severityFrom(const QString &raw);

// What Cloud Monitoring watched when the alert opened: a monitored resource's type and labels
// ("cloud_run_revision", {service_name: …}).
struct MonitoredResource {
    QString type;
    Labels labels;
    friend bool operator==(const MonitoredResource &, const MonitoredResource &) = default;
};

// The metric the alert's condition measured, with the labels the condition kept.
struct AlertMetric {
    QString type;
    Labels labels;
    friend bool operator==(const AlertMetric &, const AlertMetric &) = default;
};

// The policy as it was when the alert opened.
struct PolicySnapshot {
    // projects/<project id or number>/alertPolicies/<id>
    QString name;
    QString displayName;
    Severity severity = Severity::unspecified;
    friend bool operator==(const PolicySnapshot &, const PolicySnapshot &) = default;
};

// One alert of Cloud Monitoring: a policy's condition held for a resource, from its open time
// until it closed (or until now, while it is open).
struct Alert {
    enum class State { open, closed, unspecified };

    // projects/<project id or number>/alerts/<id>: the same alert keeps its name for its life.
    QString name;
    // The project it was listed from (the workspace's project, whatever the name holds).
    QString project;
    State state = State::unspecified;
    std::optional<QDateTime> openTime;
    std::optional<QDateTime> closeTime;
    MonitoredResource resource;
    AlertMetric metric;
    // Labels a log-based alert extracted from the matching entry.
    Labels logLabels;
    PolicySnapshot policy;

    bool isOpen() const { return state == State::open; }
    // The last segment of the name.
    QString id() const;

    friend bool operator==(const Alert &, const Alert &) = default;
};

// The alert's page in the Google Cloud console (where an alert is called an incident).
QUrl consoleURL(const Alert &alert);

} // namespace nbr
