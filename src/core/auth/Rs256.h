#pragma once

#include <QByteArray>
#include <QJsonObject>

namespace nbr::Rs256 {

// A JSON Web Token signed with RSASSA-PKCS1-v1_5 over SHA-256: base64url of the header, ".",
// base64url of the claims, ".", base64url of the signature made with `privateKeyPem` (PKCS #8 or
// PKCS #1 PEM, not encrypted). Throws CredentialsError when the key cannot be read or is not RSA;
// the key itself is never part of a message.
QByteArray signedJwt(const QJsonObject &header, const QJsonObject &claims, const QByteArray &privateKeyPem);

} // namespace nbr::Rs256
