#pragma once

#include "values/RawValue.h"

#include <QHashFunctions>

namespace nbr {

// The kinds of cloud resource the dashboard knows, in the order they are listed to the user.
enum class ResourceKind { cloudRun, cloudSQL, loadBalancer, instanceGroup, bucket, api };

template <> struct RawValues<ResourceKind> {
    static constexpr std::array<const char *, 6> texts{
        "cloudRun", "cloudSQL", "loadBalancer", "instanceGroup", "bucket", "api"};
};

// One resource of the kind, e.g. "Cloud Run service".
QString displayName(ResourceKind kind);
// The heading of a group of resources of the kind, e.g. "Databases".
QString pluralName(ResourceKind kind);
// The name of the kind's icon in the system symbol set.
QString systemImage(ResourceKind kind);

} // namespace nbr
