#include "auth/AuthError.h"

namespace nbr {

AuthError::AuthError(Kind kind, QString payload, QString description)
    : Error(std::move(description))
    , m_kind(kind)
    , m_payload(std::move(payload))
{
}

AuthError AuthError::denied(const QString &reason)
{
    return {Kind::denied, reason, QStringLiteral("Google did not allow the sign-in: ") + reason};
}

AuthError AuthError::badResponse(const QString &what)
{
    return {Kind::badResponse, what, QStringLiteral("Google's answer could not be read: ") + what};
}

AuthError AuthError::notSignedIn(const QString &account)
{
    return {Kind::notSignedIn, account, account + QStringLiteral(" is not signed in. Sign in again in Settings.")};
}

AuthError AuthError::noClient()
{
    return {Kind::noClient, {}, QStringLiteral("No Google sign-in client is set up. Add one in Settings.")};
}

AuthError AuthError::cancelled()
{
    return {Kind::cancelled, {}, QStringLiteral("Sign-in was cancelled.")};
}

AuthError AuthError::unavailable(int status, const QString &reason)
{
    return {Kind::unavailable, reason,
        QStringLiteral("Google's sign-in service could not answer (") + QString::number(status)
            + (reason.isEmpty() ? QStringLiteral("). Try again later.")
                                : QStringLiteral("): ") + reason + QStringLiteral(". Try again later."))};
}

AuthError AuthError::credentialsRefused(const QString &path, const QString &reason)
{
    return {Kind::denied, reason,
        QStringLiteral("Google refused the credentials in ") + path + QStringLiteral(": ") + reason};
}

} // namespace nbr
