#pragma once

#include <QByteArray>

namespace nbr::test {

// An RSA key pair made when a test runs (no key is ever kept in the repository), as PEM: the
// private key as a service-account file holds it (PKCS #8), the public key as Google keeps it.
struct TestKeys {
    QByteArray privatePem;
    QByteArray publicPem;

    static TestKeys generate(int bits = 2048);
};

// Whether `signature` is a valid RS256 (RSASSA-PKCS1-v1_5, SHA-256) signature of `data` by the
// holder of the private half of `publicPem`.
bool verifyRs256(const QByteArray &publicPem, const QByteArray &data, const QByteArray &signature);

} // namespace nbr::test
