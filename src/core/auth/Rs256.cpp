#include "auth/Rs256.h"

#include "auth/CredentialsFile.h"

#include <QJsonDocument>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

namespace nbr::Rs256 {

namespace {
template <auto Free> struct Freer {
    template <typename T> void operator()(T *pointer) const { Free(pointer); }
};
using Bio = std::unique_ptr<BIO, Freer<BIO_free>>;
using Key = std::unique_ptr<EVP_PKEY, Freer<EVP_PKEY_free>>;
using Context = std::unique_ptr<EVP_MD_CTX, Freer<EVP_MD_CTX_free>>;

QByteArray base64url(const QByteArray &bytes)
{
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// libcrypto's reason for the last failure (a library and reason code, never key material).
QString lastError()
{
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0)
        return QStringLiteral("unknown error");
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return QString::fromLatin1(text);
}

// An encrypted key would make libcrypto ask for a passphrase on the terminal, which a report
// from cron would wait for for ever: no passphrase is given, so it fails at once instead.
int noPassphrase(char *, int, int, void *)
{
    return 0;
}
} // namespace

QByteArray signedJwt(const QJsonObject &header, const QJsonObject &claims, const QByteArray &privateKeyPem)
{
    ERR_clear_error();
    const QByteArray input = base64url(QJsonDocument(header).toJson(QJsonDocument::Compact)) + '.'
        + base64url(QJsonDocument(claims).toJson(QJsonDocument::Compact));
    const Bio bio(BIO_new_mem_buf(privateKeyPem.constData(), int(privateKeyPem.size())));
    if (!bio)
        throw CredentialsError(QStringLiteral("Could not read the private key: ") + lastError());
    const Key key(PEM_read_bio_PrivateKey(bio.get(), nullptr, noPassphrase, nullptr));
    if (!key)
        throw CredentialsError(QStringLiteral("The private key could not be read (it must be PEM and not "
                                              "encrypted): ")
            + lastError());
    if (!EVP_PKEY_is_a(key.get(), "RSA"))
        throw CredentialsError(QStringLiteral("The private key is not an RSA key; Google signs with RS256."));
    const Context context(EVP_MD_CTX_new());
    size_t length = 0;
    if (!context || EVP_DigestSignInit(context.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1
        || EVP_DigestSign(context.get(), nullptr, &length, reinterpret_cast<const unsigned char *>(input.constData()),
               size_t(input.size()))
            != 1)
        throw CredentialsError(QStringLiteral("Could not sign with the private key: ") + lastError());
    QByteArray signature(qsizetype(length), '\0');
    if (EVP_DigestSign(context.get(), reinterpret_cast<unsigned char *>(signature.data()), &length,
            reinterpret_cast<const unsigned char *>(input.constData()), size_t(input.size()))
        != 1)
        throw CredentialsError(QStringLiteral("Could not sign with the private key: ") + lastError());
    signature.resize(qsizetype(length));
    return input + '.' + base64url(signature);
}

} // namespace nbr::Rs256
