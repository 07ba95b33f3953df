#include "Endpoints.h"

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

namespace {
QUrl fromEnvironment(const char *variable, const char *fallback)
{
    const auto fallbackURL = QUrl(QString::fromLatin1(fallback));
    const auto text = qEnvironmentVariable(variable);
    if (text.isEmpty())
        return fallbackURL;
    const QUrl override(text);
    if (!isAcceptable(override)) {
        qCWarning(lcNet, "%s is neither https nor a loopback address; using Google's host", variable);
        return fallbackURL;
    }
    return override;
}
} // namespace

QUrl monitoring()
{
    return fromEnvironment("NBR_MONITORING_URL", "https://monitoring.googleapis.com");
}

QUrl oauthAuthorization()
{
    return fromEnvironment("NBR_OAUTH_AUTH_URL", "https://accounts.google.com/o/oauth2/v2/auth");
}

QUrl oauthToken()
{
    return fromEnvironment("NBR_OAUTH_TOKEN_URL", "https://oauth2.googleapis.com/token");
}

} // namespace nbr::Endpoints
