#pragma once

#include "values/Error.h"

namespace nbr {

// Every failure of sign-in and token refresh, with the text the user sees. Never carries a
// token, code or secret.
class AuthError : public Error
{
public:
    enum class Kind { denied, badResponse, notSignedIn, noClient, cancelled };

    // Google refused; the reason is Google's error description or code.
    static AuthError denied(const QString &reason);
    static AuthError badResponse(const QString &what);
    static AuthError notSignedIn(const QString &account);
    static AuthError noClient();
    static AuthError cancelled();

    Kind kind() const { return m_kind; }
    QString payload() const { return m_payload; }

private:
    AuthError(Kind kind, QString payload, QString description);

    Kind m_kind;
    QString m_payload;
};

} // namespace nbr
