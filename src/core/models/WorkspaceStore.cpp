#include "WorkspaceStore.h"

#include "Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLocale>
#include <QSaveFile>
#include <QStandardPaths>

namespace nbr::WorkspaceStore {

QString defaultURL()
{
    auto folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (folder.isEmpty()) // no data folder reported: the XDG default under the home folder
        folder = QDir::homePath() + QStringLiteral("/.local/share");
    return folder + QStringLiteral("/Nimbrel/workspace.json");
}

namespace {

std::optional<QByteArray> readAll(const QString &path)
{
    QFile file(path);
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    auto bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

std::optional<Workspace> decode(const QByteArray &bytes)
{
    QJsonParseError error;
    const auto document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    try {
        return Workspace::fromJson(document.object());
    } catch (const DecodingError &) {
        return std::nullopt;
    }
}

QString setAsidePath(const QString &path, const QDateTime &now, const QTimeZone &zone)
{
    const auto stamp = QLocale::c().toString(now.toTimeZone(zone), u"yyyy-MM-dd-HHmmss");
    return QFileInfo(path).dir().filePath(QStringLiteral("workspace.unreadable-") + stamp + QStringLiteral(".json"));
}

} // namespace

LoadResult loadRecovering(const QString &path, const QDateTime &now, const QTimeZone &zone)
{
    if (!QFileInfo::exists(path))
        return {};
    const auto bytes = readAll(path);
    if (!bytes)
        return {Workspace{}, path};
    if (auto workspace = decode(*bytes))
        return {*workspace, std::nullopt};
    // QFile::rename refuses to replace an existing file, so an earlier set-aside copy is never lost.
    const auto target = setAsidePath(path, now, zone);
    if (QFile::rename(path, target))
        return {Workspace{}, target};
    return {Workspace{}, path};
}

Workspace load(const QString &path)
{
    return loadRecovering(path, QDateTime::currentDateTimeUtc()).workspace;
}

void save(const Workspace &workspace, const QString &path)
{
    const auto folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        throw FileError(QStringLiteral("The folder “%1” could not be created.").arg(folder));

    QJsonObject merged;
    if (const auto existing = readAll(path)) {
        const auto document = QJsonDocument::fromJson(*existing);
        if (document.isObject())
            merged = document.object();
    }
    const auto encoded = workspace.toJson();
    for (auto it = encoded.begin(); it != encoded.end(); ++it)
        merged.insert(it.key(), it.value());

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw FileError(QStringLiteral("“%1” could not be written: %2").arg(path, file.errorString()));
    file.write(QJsonDocument(merged).toJson(QJsonDocument::Indented));
    if (!file.commit())
        throw FileError(QStringLiteral("“%1” could not be written: %2").arg(path, file.errorString()));
}

} // namespace nbr::WorkspaceStore
