#pragma once

#include <QProcessEnvironment>
#include <QUrl>

namespace nbr {

// Where Google's services are reached. The model is built with one set; tests, emulators and
// proxies stand in by handing over their own.
struct GoogleEndpoints {
    QUrl monitoring;
    QUrl authorization;
    QUrl token;

    // Google's published hosts.
    static GoogleEndpoints google();
    // Google's hosts, each overridden by its variable (NBR_MONITORING_URL, NBR_OAUTH_AUTH_URL,
    // NBR_OAUTH_TOKEN_URL) when that is acceptable; any other override is refused with a warning.
    static GoogleEndpoints fromEnvironment(
        const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());
};

namespace Endpoints {

// Whether a URL may carry credentials: https anywhere, http only to this machine.
bool isAcceptable(const QUrl &url);

} // namespace Endpoints
} // namespace nbr
