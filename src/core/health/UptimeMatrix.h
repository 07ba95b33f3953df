#pragma once

#include "health/UptimeCheck.h"
#include "values/RawValue.h"

#include <QHash>
#include <QJsonObject>
#include <QList>

#include <optional>

namespace nbr {

enum class UptimeState {
    // Every check in the newest step passed.
    passing,
    // Some passed, some failed in the newest step.
    partlyFailing,
    // None passed in the newest step.
    failing,
    // The check runs from this location but Google sent nothing for it: unknown, never 0 %.
    noData,
    // The check does not run from this location.
    notChecked,
};

template <> struct RawValues<UptimeState> {
    static constexpr std::array<const char *, 5> texts{"passing", "partlyFailing", "failing", "noData", "notChecked"};
};

// "Passing", "Partly failing", "Failing", "No data", "Not checked"
QString title(UptimeState state);

// One check from one location over the range.
struct UptimeCell {
    UptimeState state = UptimeState::noData;
    // Fraction of checks that passed in the newest step of the range.
    std::optional<double> latestPassed;
    // Fraction of checks that passed over the whole range (each step weighs the same).
    std::optional<double> passedOverRange;
    // Request latency in milliseconds: the newest step's, and the mean over the range.
    std::optional<double> latencyMs;
    std::optional<double> meanLatencyMs;

    friend bool operator==(const UptimeCell &, const UptimeCell &) = default;
};

// Every uptime check by checker location.
struct UptimeMatrix {
    // Rows, in display-name order: the configured checks, then any check only the data names.
    QList<UptimeCheck> checks;
    // Columns: every location some check answered from, in text order.
    QStringList locations;

    // The cell of a check (by id) at a location: what was read, or noData where the check runs
    // from there but nothing came, or notChecked where it does not run from there.
    UptimeCell cell(const QString &checkID, const QString &location) const;
    bool hasFailing() const;
    bool isEmpty() const { return checks.isEmpty(); }

    // The matrix from the grouped answers (series labelled check_id and checker_location) of
    // check_passed aligned as fraction true, and of request_latency. Series without both labels
    // are left out; points follow the time-series decoding rules.
    static UptimeMatrix from(const QList<UptimeCheck> &checks, const QList<QJsonObject> &passedPages,
        const QList<QJsonObject> &latencyPages);

    friend bool operator==(const UptimeMatrix &, const UptimeMatrix &) = default;

private:
    // By check id, then location; only cells that were read.
    QHash<QString, QHash<QString, UptimeCell>> m_cells;
};

} // namespace nbr
