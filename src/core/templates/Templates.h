#pragma once

#include "templates/QueryModel.h"
#include "values/Resource.h"

namespace nbr::Templates {

// The fixed panel lists of each resource kind, built once on first use and shared read-only.
const QList<PanelTemplate> &cloudRun();
const QList<PanelTemplate> &loadBalancer();
const QList<PanelTemplate> &instanceGroup();
const QList<PanelTemplate> &bucket();
const QList<PanelTemplate> &api();

// The panels of a resource: its kind's list; for Cloud SQL the engine's list, then the common one.
const QList<PanelTemplate> &panels(const Resource &resource);
// The first panel of the resource's list with this id.
std::optional<PanelTemplate> panel(QStringView id, const Resource &resource);

} // namespace nbr::Templates
