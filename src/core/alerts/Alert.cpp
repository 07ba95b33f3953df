#include "alerts/Alert.h"

namespace nbr {

QString displayName(Severity severity)
{
    switch (severity) {
    case Severity::critical:
        return QStringLiteral("Critical");
    case Severity::error:
        return QStringLiteral("Error");
    case Severity::warning:
        return QStringLiteral("Warning");
    case Severity::unspecified:
        break;
    }
    return QStringLiteral("No severity");
}

Severity severityFrom(const QString &raw)
{
    return fromRawValue<Severity>(raw).value_or(Severity::unspecified);
}

QString Alert::id() const
{
    return name.section(u'/', -1);
}

QUrl consoleURL(const Alert &alert)
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(QStringLiteral("console.cloud.google.com"));
    // The ID comes from Google's answer: one encoded segment, never a path of its own.
    const QString id = QString::fromLatin1(QUrl::toPercentEncoding(alert.id()));
    url.setPath(
        id.isEmpty() ? QStringLiteral("/monitoring/alerting") : QStringLiteral("/monitoring/alerting/incidents/") + id,
        QUrl::StrictMode);
    url.setQuery(
        QStringLiteral("project=") + QString::fromLatin1(QUrl::toPercentEncoding(alert.project)), QUrl::StrictMode);
    return url;
}

} // namespace nbr
