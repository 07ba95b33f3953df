#include "sources/MonitoringError.h"

#include <array>

namespace nbr {

MonitoringError::MonitoringError(Kind kind, int status, QString message, QString description)
    : Error(std::move(description))
    , m_kind(kind)
    , m_status(status)
    , m_message(std::move(message))
{
}

MonitoringError MonitoringError::api(int status, QString message, std::optional<std::chrono::seconds> retryAfter)
{
    QString description = QStringLiteral("Google answered ") + QString::number(status) + QStringLiteral(": ") + message;
    MonitoringError error{Kind::api, status, std::move(message), std::move(description)};
    error.m_retryAfter = retryAfter;
    return error;
}

bool MonitoringError::isTransient() const
{
    return m_kind == Kind::badResponse || m_status == 429 || m_status >= 500;
}

MonitoringError MonitoringError::badResponse()
{
    return {Kind::badResponse, 0, {}, QStringLiteral("Google sent a response the app could not read.")};
}

bool MonitoringError::isUserProjectRefusal() const
{
    if (m_kind != Kind::api || (m_status != 400 && m_status != 403))
        return false;
    const auto message = m_message.toLower();
    // A project that does not exist is not a billing refusal, whatever else the message says.
    if (message.contains(u"not found or deleted"))
        return false;
    static constexpr std::array<const char16_t *, 7> refusals{
        u"serviceusage.services.use",
        u"user_project_denied",
        u"permission to use project",
        u"requires billing to be enabled",
        u"has not been used in project",
        u"service_disabled",
        u"is disabled",
    };
    for (const auto *text : refusals) {
        if (message.contains(QStringView(text)))
            return true;
    }
    return false;
}

} // namespace nbr
