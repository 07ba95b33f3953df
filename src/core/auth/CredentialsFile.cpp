#include "auth/CredentialsFile.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace nbr {

namespace {
// A credentials file is a few kilobytes; anything much larger is not one.
constexpr qint64 maxFileBytes = 256 * 1024;

void wipe(QString &text)
{
    text.fill(u'\0');
    text.clear();
}

QString requiredString(const QJsonObject &json, const char *name, const QString &path, const QString &kind)
{
    const auto value = json.value(QLatin1String(name));
    if (!value.isString() || value.toString().isEmpty())
        throw CredentialsError(QStringLiteral("The credentials file ") + path + QStringLiteral(" (") + kind
            + QStringLiteral(") has no \"") + QLatin1String(name) + QStringLiteral("\"."));
    return value.toString();
}
} // namespace

CredentialsFile::~CredentialsFile()
{
    wipe(clientSecret);
    wipe(refreshToken);
    privateKey.fill('\0');
    privateKey.clear();
}

QString CredentialsFile::identity() const
{
    if (type == Type::serviceAccount)
        return clientEmail;
    return QStringLiteral("the account of ") + QFileInfo(path).fileName();
}

CredentialsFile CredentialsFile::read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw CredentialsError(
            QStringLiteral("Could not read the credentials file ") + path + QStringLiteral(": ") + file.errorString());
    if (file.size() > maxFileBytes)
        throw CredentialsError(
            QStringLiteral("The credentials file ") + path + QStringLiteral(" is too large to be one."));
    QByteArray bytes = file.read(maxFileBytes + 1);
    const auto permissions = file.permissions();
    auto credentials = parse(bytes, path);
    bytes.fill('\0');
    credentials.readableByOthers = permissions & (QFileDevice::ReadGroup | QFileDevice::ReadOther);
    return credentials;
}

CredentialsFile CredentialsFile::parse(const QByteArray &json, const QString &path)
{
    QJsonParseError error;
    const auto document = QJsonDocument::fromJson(json, &error);
    // The parser's message names a position, never the text around it.
    if (!document.isObject())
        throw CredentialsError(QStringLiteral("The credentials file ") + path + QStringLiteral(" is not a JSON object")
            + (error.error != QJsonParseError::NoError ? QStringLiteral(": ") + error.errorString() : QString())
            + u'.');
    const QJsonObject object = document.object();
    const QString type = object.value(QStringLiteral("type")).toString();
    CredentialsFile credentials;
    credentials.path = path;
    if (type == u"authorized_user") {
        credentials.type = Type::authorizedUser;
        credentials.clientID = requiredString(object, "client_id", path, type);
        credentials.clientSecret = requiredString(object, "client_secret", path, type);
        credentials.refreshToken = requiredString(object, "refresh_token", path, type);
    } else if (type == u"service_account") {
        credentials.type = Type::serviceAccount;
        credentials.clientEmail = requiredString(object, "client_email", path, type);
        credentials.privateKey = requiredString(object, "private_key", path, type).toUtf8();
        credentials.privateKeyID = object.value(QStringLiteral("private_key_id")).toString();
    } else {
        throw CredentialsError(QStringLiteral("The credentials file ") + path + QStringLiteral(" is of type \"") + type
            + QStringLiteral("\"; only authorized_user and service_account files can be read."));
    }
    return credentials;
}

} // namespace nbr
