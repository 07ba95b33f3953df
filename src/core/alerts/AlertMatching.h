#pragma once

#include "alerts/Alert.h"

#include <QHash>
#include <QList>

#include <optional>

namespace nbr {

// Where an alert belongs in the sidebar: a discovered resource, or else its project.
struct AlertTarget {
    QString project;
    std::optional<Resource> resource;

    // What the selection takes: the resource's ID, or the project's.
    QString selectionID() const { return resource ? resource->id() : project; }
    friend bool operator==(const AlertTarget &, const AlertTarget &) = default;
};

namespace AlertMatching {

// The discovered resource whose charts show the alert's monitored resource: the resource of the
// kind that type is charted as, whose match value equals the label the charts filter on
// (cloud_run_revision → service_name, cloudsql_database → database_id, https_lb_rule →
// url_map_name, instance_group → instance_group_name, gcs_bucket → bucket_name, consumed_api →
// service), or, for a VM (gce_instance), the instance group whose name and a hyphen begin the
// VM's name. None for a label missing, another type or no such resource. Where two resources
// match, the first in the list wins, and among instance groups the longest name (the closest).
std::optional<Resource> resource(
    const MonitoredResource &monitored, const Labels &metricLabels, const QList<Resource> &discovered);

// The alert's place: in the project the resource's project_id label names when that project's
// resources are known (an alert of a metrics scope may watch a project beside the one listed),
// else in the project it was listed from; the matching resource there, or the project itself.
AlertTarget target(const Alert &alert, const QHash<QString, QList<Resource>> &discovered);

// A short name for the monitored resource when no discovered resource matches: the value of
// the label that names it (the service, the database instance, the bucket…), else its type.
QString resourceName(const MonitoredResource &monitored, const Labels &metricLabels);

} // namespace AlertMatching
} // namespace nbr
