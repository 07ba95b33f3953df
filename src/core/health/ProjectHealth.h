#pragma once

#include "health/SloNumbers.h"
#include "health/UptimeMatrix.h"

#include <QDateTime>
#include <QList>

#include <optional>

namespace nbr {

// One objective as a row: its service, its numbers, and why they could not be read, if so.
struct ObjectiveHealth {
    Service service;
    ServiceLevelObjective objective;
    SloNumbers numbers;
    std::optional<QString> error;

    SloState state() const { return sloState(objective, numbers); }

    friend bool operator==(const ObjectiveHealth &, const ObjectiveHealth &) = default;
};

// Everything the service-health page of one project shows.
struct ProjectHealth {
    // Sorted by budget remaining, least first; objectives without a budget last.
    QList<ObjectiveHealth> objectives;
    // The uptime checks as configured, and the matrix of their answers (which may add checks
    // that only the data names).
    QList<UptimeCheck> checks;
    UptimeMatrix uptime;
    // Why the objectives or the uptime checks could not be read the last time (Google's text);
    // what was read before stays shown.
    std::optional<QString> sloError;
    std::optional<QString> uptimeError;
    // Google refused (403) to list the objectives or the checks: shown as one quiet note, and that
    // part is asked again only now and then.
    std::optional<QString> sloRefusal;
    std::optional<QString> uptimeRefusal;
    // When the last read ended.
    std::optional<QDateTime> readAt;

    // A project without objectives and checks shows nothing extra.
    bool isEmpty() const { return objectives.isEmpty() && uptime.isEmpty(); }
    // The one quiet note of a project that Google refused.
    std::optional<QString> note() const { return sloRefusal ? sloRefusal : uptimeRefusal; }
    bool hasBurningFast() const;
    bool hasFailingCheck() const { return uptime.hasFailing(); }
    // What the sidebar marks: a budget burning fast (or spent) or a failing check.
    bool needsAttention() const { return hasBurningFast() || hasFailingCheck(); }

    friend bool operator==(const ProjectHealth &, const ProjectHealth &) = default;
};

// By budget remaining, least first; without a budget last; ties by service, then objective name.
QList<ObjectiveHealth> sortedByBudget(QList<ObjectiveHealth> rows);

} // namespace nbr
