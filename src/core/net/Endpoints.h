#pragma once

#include <QUrl>

namespace nbr::Endpoints {

// Google's hosts, each overridable by an environment variable so tests, emulators and proxies
// can stand in. An override must be https, or plain http to a loopback host; any other override
// is refused (with a warning) and Google's own host is used.
QUrl monitoring(); // NBR_MONITORING_URL
QUrl oauthAuthorization(); // NBR_OAUTH_AUTH_URL
QUrl oauthToken(); // NBR_OAUTH_TOKEN_URL

// Whether a URL may carry credentials: https anywhere, http only to this machine.
bool isAcceptable(const QUrl &url);

} // namespace nbr::Endpoints
