#include "values/ConsoleLink.h"

namespace nbr {

namespace {
// Names come from Google's answers: each becomes one encoded path segment, never a path of its own.
QString segment(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}
} // namespace

QUrl consoleURL(const Resource &resource)
{
    QString path;
    switch (resource.kind) {
    case ResourceKind::cloudRun:
        path = QStringLiteral("/run");
        break;
    case ResourceKind::cloudSQL: {
        // The match value is "project:instance".
        const QString instance = resource.matchValue.section(u':', 1);
        path = instance.isEmpty() ? QStringLiteral("/sql/instances")
                                  : QStringLiteral("/sql/instances/") + segment(instance) + QStringLiteral("/overview");
        break;
    }
    case ResourceKind::loadBalancer:
        path = QStringLiteral("/net-services/loadbalancing/list/loadBalancers");
        break;
    case ResourceKind::instanceGroup:
        path = QStringLiteral("/compute/instanceGroups/list");
        break;
    case ResourceKind::bucket:
        path = QStringLiteral("/storage/browser/") + segment(resource.name);
        break;
    case ResourceKind::api:
        path = QStringLiteral("/apis/api/") + segment(resource.name) + QStringLiteral("/metrics");
        break;
    }
    if (path.isEmpty())
        path = QStringLiteral("/monitoring");
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(QStringLiteral("console.cloud.google.com"));
    url.setPath(path, QUrl::StrictMode);
    url.setQuery(QStringLiteral("project=") + segment(resource.project), QUrl::StrictMode);
    return url;
}

} // namespace nbr
