#include "net/Endpoints.h"

#include "Logging.h"

#include <QHostAddress>

namespace nbr::Endpoints {

bool isAcceptable(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == u"https")
        return true;
    if (url.scheme() != u"http")
        return false;
    const auto host = url.host();
    return host == u"localhost" || QHostAddress(host).isLoopback();
}

} // namespace nbr::Endpoints

namespace nbr {

namespace {
QUrl overridden(const QProcessEnvironment &environment, const QString &variable, const QUrl &fallback)
{
    const auto text = environment.value(variable);
    if (text.isEmpty())
        return fallback;
    const QUrl override(text);
    if (!Endpoints::isAcceptable(override)) {
        qCWarning(lcNet).noquote() << variable << "is neither https nor a loopback address; using Google's host";
        return fallback;
    }
    return override;
}
} // namespace

GoogleEndpoints GoogleEndpoints::google()
{
    return {QUrl(QStringLiteral("https://monitoring.googleapis.com")),
        QUrl(QStringLiteral("https://accounts.google.com/o/oauth2/v2/auth")),
        QUrl(QStringLiteral("https://oauth2.googleapis.com/token"))};
}

GoogleEndpoints GoogleEndpoints::fromEnvironment(const QProcessEnvironment &environment)
{
    const auto standard = google();
    return {overridden(environment, QStringLiteral("NBR_MONITORING_URL"), standard.monitoring),
        overridden(environment, QStringLiteral("NBR_OAUTH_AUTH_URL"), standard.authorization),
        overridden(environment, QStringLiteral("NBR_OAUTH_TOKEN_URL"), standard.token)};
}

} // namespace nbr
