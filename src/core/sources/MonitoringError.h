#pragma once

#include "values/Error.h"

#include <chrono>
#include <optional>

namespace nbr {

// Google's Cloud Monitoring answered, but not with data.
class MonitoringError : public Error
{
public:
    enum class Kind {
        // A status other than 200; the message is Google's own or "unknown error".
        api,
        // 200 with a body that is not a JSON object.
        badResponse,
    };

    // `retryAfter`: how long Google asked the caller to wait before the next try (Retry-After).
    static MonitoringError api(int status, QString message, std::optional<std::chrono::seconds> retryAfter = {});
    static MonitoringError badResponse();

    Kind kind() const { return m_kind; }
    int status() const { return m_status; }
    QString message() const { return m_message; }
    const std::optional<std::chrono::seconds> &retryAfter() const { return m_retryAfter; }
    // A quota that refills (429), a server error (5xx) or an answer cut or garbled on its way.
    bool isTransient() const override;

    // Whether Google refused to bill the project named in X-Goog-User-Project (no permission to
    // use it, the API not enabled there, no billing).
    bool isUserProjectRefusal() const;

private:
    MonitoringError(Kind kind, int status, QString message, QString description);

    Kind m_kind;
    int m_status;
    QString m_message;
    std::optional<std::chrono::seconds> m_retryAfter;
};

} // namespace nbr
