// ID tokens from the token endpoint: whatever e-mail is read back must survive being encoded
// into a token again.
#include "FuzzCheck.h"
#include "auth/GoogleAuth.h"

#include <QJsonDocument>
#include <QJsonObject>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString token = QString::fromUtf8(nbr::fuzz::bytes(data, size));
    const auto email = nbr::GoogleAuth::email(token);
    if (!email)
        return 0;
    const auto payload = QJsonDocument(QJsonObject{{QStringLiteral("email"), *email}}).toJson(QJsonDocument::Compact);
    const QString rebuilt = QStringLiteral("h.")
        + QString::fromLatin1(payload.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals))
        + QStringLiteral(".s");
    FUZZ_CHECK(nbr::GoogleAuth::email(rebuilt) == email);
    return 0;
}
