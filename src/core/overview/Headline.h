#pragma once

#include "templates/QueryModel.h"
#include "values/ResourceKind.h"

#include <QList>

namespace nbr {

// The number that speaks for a resource at a glance: one series of its kind's panels, read as
// the card reads it. The overview asks for it once for every resource of the kind in a project,
// grouped by the monitored resource's label that names a resource.
struct Headline {
    ResourceKind kind = ResourceKind::cloudRun;
    // The panel it comes from, and the panel's first series (or the one named below).
    QString panelID;
    MetricUnit unit = MetricUnit::count;
    SeriesQuery series;
    // The monitored resource's label whose value is a resource's match value ("service_name";
    // "database_id", whose value is "project:instance").
    QString label;

    // What a column of it is called: the series' name as the card's legend says it ("Requests").
    const QString &title() const { return series.name; }
    // "resource.label.<label>": what the answer is grouped by.
    QString groupByField() const { return QStringLiteral("resource.label.") + label; }
};

namespace Headlines {
// One or two per kind, first the one the row's change and the day before are shown for: Cloud
// Run's requests and server errors; Cloud SQL's CPU (the same for both engines, so one request
// covers every database); a load balancer's requests; an instance group's size; a bucket's
// requests; an API's calls. Built once from the panel catalogue, so they read what cards read.
const QList<Headline> &of(ResourceKind kind);
} // namespace Headlines

} // namespace nbr
