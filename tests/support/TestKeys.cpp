#include "TestKeys.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <memory>

namespace nbr::test {

namespace {
struct BioFree {
    void operator()(BIO *bio) const { BIO_free(bio); }
};
struct KeyFree {
    void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
};
struct ContextFree {
    void operator()(EVP_MD_CTX *context) const { EVP_MD_CTX_free(context); }
};

QByteArray drain(BIO *bio)
{
    char *data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    return QByteArray(data, qsizetype(size));
}
} // namespace

TestKeys TestKeys::generate(int bits)
{
    const std::unique_ptr<EVP_PKEY, KeyFree> key(EVP_RSA_gen(unsigned(bits)));
    TestKeys keys;
    if (!key)
        return keys;
    const std::unique_ptr<BIO, BioFree> privateOut(BIO_new(BIO_s_mem()));
    const std::unique_ptr<BIO, BioFree> publicOut(BIO_new(BIO_s_mem()));
    if (PEM_write_bio_PrivateKey(privateOut.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1)
        keys.privatePem = drain(privateOut.get());
    if (PEM_write_bio_PUBKEY(publicOut.get(), key.get()) == 1)
        keys.publicPem = drain(publicOut.get());
    return keys;
}

bool verifyRs256(const QByteArray &publicPem, const QByteArray &data, const QByteArray &signature)
{
    const std::unique_ptr<BIO, BioFree> in(BIO_new_mem_buf(publicPem.constData(), int(publicPem.size())));
    const std::unique_ptr<EVP_PKEY, KeyFree> key(PEM_read_bio_PUBKEY(in.get(), nullptr, nullptr, nullptr));
    const std::unique_ptr<EVP_MD_CTX, ContextFree> context(EVP_MD_CTX_new());
    if (!key || !context || EVP_DigestVerifyInit(context.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1)
        return false;
    return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char *>(signature.constData()),
               size_t(signature.size()), reinterpret_cast<const unsigned char *>(data.constData()), size_t(data.size()))
        == 1;
}

} // namespace nbr::test
