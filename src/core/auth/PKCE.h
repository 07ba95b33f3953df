#pragma once

#include <QString>

#include <optional>

namespace nbr {

// Proof key for the code exchange (S256): the verifier stays here until the exchange, Google
// sees only the challenge.
struct PKCE {
    QString verifier;
    QString challenge;

    // Without a verifier, 32 secure random bytes in base64url (43 characters).
    explicit PKCE(std::optional<QString> verifier = std::nullopt);

    static QString base64url(const QByteArray &bytes);
};

} // namespace nbr
