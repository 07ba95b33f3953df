#pragma once

#include "values/Error.h"

namespace nbr {

// Every failure of sign-in and token refresh, with the text the user sees. Never carries a
// token, code or secret.
class AuthError : public Error
{
public:
    enum class Kind { denied, badResponse, notSignedIn, noClient, cancelled, unavailable };

    // Google refused; the reason is Google's error description or code.
    static AuthError denied(const QString &reason);
    static AuthError badResponse(const QString &what);
    static AuthError notSignedIn(const QString &account);
    static AuthError noClient();
    static AuthError cancelled();
    // Google's token service is overloaded or failing (429, 5xx): not a refusal, and worth
    // another try later. The reason is Google's error description, when it sent one.
    static AuthError unavailable(int status, const QString &reason);
    // Google refused the credentials of a file (a revoked consent, a deleted or disabled key).
    static AuthError credentialsRefused(const QString &path, const QString &reason);

    Kind kind() const { return m_kind; }
    QString payload() const { return m_payload; }
    bool isTransient() const override { return m_kind == Kind::unavailable; }

private:
    AuthError(Kind kind, QString payload, QString description);

    Kind m_kind;
    QString m_payload;
};

} // namespace nbr
