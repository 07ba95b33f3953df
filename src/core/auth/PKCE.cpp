#include "auth/PKCE.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

namespace nbr {

namespace {
QString freshVerifier()
{
    QByteArray bytes(32, Qt::Uninitialized);
    // QRandomGenerator::system() is the OS's secure source (getrandom); it has no failure report.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
    return PKCE::base64url(bytes);
}
} // namespace

PKCE::PKCE(std::optional<QString> given)
    : verifier(given ? *given : freshVerifier())
    , challenge(base64url(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256)))
{
}

QString PKCE::base64url(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

} // namespace nbr
