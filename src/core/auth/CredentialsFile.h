#pragma once

#include "values/Error.h"

#include <QByteArray>
#include <QString>

namespace nbr {

// A credentials file that could not be used: missing, unreadable, not JSON, of a kind this app
// does not read, or lacking what its kind needs. Never quotes the file's secrets.
class CredentialsError : public Error
{
public:
    using Error::Error;
};

// Google credentials kept in a file instead of a keychain, for reports on machines without a
// desktop (cron, servers), in the two forms Google's tools write:
//   authorized_user: {"type", "client_id", "client_secret", "refresh_token"} (a user's consent,
//     as written by gcloud auth application-default login);
//   service_account: {"type", "client_email", "private_key" (PEM), "private_key_id", …} (a key
//     made in the Cloud console).
// The secrets stay in memory only, are never logged, and are wiped when this is destroyed.
struct CredentialsFile {
    enum class Type { authorizedUser, serviceAccount };

    QString path;
    Type type = Type::authorizedUser;
    // authorized_user
    QString clientID;
    QString clientSecret;
    QString refreshToken;
    // service_account
    QString clientEmail;
    QString privateKeyID;
    QByteArray privateKey;
    // Group or others may read the file: its secrets are not the user's alone.
    bool readableByOthers = false;

    CredentialsFile() = default;
    CredentialsFile(const CredentialsFile &) = delete;
    CredentialsFile &operator=(const CredentialsFile &) = delete;
    CredentialsFile(CredentialsFile &&) = default;
    CredentialsFile &operator=(CredentialsFile &&) = default;
    ~CredentialsFile();

    // Who reads with these credentials, as a report names it: the service account's address, or
    // the file for a user's consent (which does not name its account).
    QString identity() const;

    // Throws CredentialsError.
    static CredentialsFile read(const QString &path);
    static CredentialsFile parse(const QByteArray &json, const QString &path);
};

} // namespace nbr
