#pragma once

#include "overview/OverviewRow.h"

#include "values/MetricUnit.h"

namespace nbr::OverviewTexts {

// What the overview's cells say, worked out in one place so that a table, its tooltips and an
// export never differ.

// The value in its unit, or "—" when there is none (never 0 for a value that is missing).
QString value(MetricUnit unit, std::optional<double> value);
// "+12%", "-40%", "+2.5%"; "from 0" for a rise from nothing; "—" when it cannot be worked out.
QString change(const OverviewCell &cell);
// One headline in words: "Requests: 12/s now, 4.0/s at this time the day before (+200%)."
QString cellSummary(const QString &title, MetricUnit unit, const OverviewCell &cell);
// What a screen reader says for a resource row: its name, detail, each headline and its status.
QString spokenRow(const OverviewRow &row);
// ... and for a kind's heading: "Cloud Run, 3 resources, 1 unusual".
QString spokenGroup(const OverviewRow &group, int resources, bool withProject);
// A group's heading: the kind's plural name, after the project when several are shown.
QString groupTitle(const OverviewRow &group, bool withProject);
// What a group row says in its status column: its error, the day before's error, how many of
// its resources are unusual, or nothing.
QString groupStatus(const OverviewRow &group);

} // namespace nbr::OverviewTexts
