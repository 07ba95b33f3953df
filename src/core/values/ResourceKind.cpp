#include "values/ResourceKind.h"

namespace nbr {

namespace {
struct KindTexts {
    const char *displayName;
    const char *pluralName;
    const char *systemImage;
};

constexpr std::array<KindTexts, 6> kindTexts{{
    {"Cloud Run service", "Cloud Run", "shippingbox"},
    {"Cloud SQL database", "Databases", "cylinder.split.1x2"},
    {"Load balancer", "Load balancers", "arrow.triangle.branch"},
    {"Instance group", "Instance groups", "square.stack.3d.up"},
    {"Bucket", "Buckets", "archivebox"},
    {"Google API", "Google APIs", "point.3.connected.trianglepath.dotted"},
}};

const KindTexts &textsOf(ResourceKind kind)
{
    return kindTexts[static_cast<std::size_t>(kind)];
}
} // namespace

QString displayName(ResourceKind kind)
{
    return QString::fromLatin1(textsOf(kind).displayName);
}

QString pluralName(ResourceKind kind)
{
    return QString::fromLatin1(textsOf(kind).pluralName);
}

QString systemImage(ResourceKind kind)
{
    return QString::fromLatin1(textsOf(kind).systemImage);
}

} // namespace nbr
