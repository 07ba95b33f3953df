#include "storage/WorkspaceStore.h"

#include "values/Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLocale>
#include <QRegularExpression>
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

// QSaveFile writes "workspace.json.XXXXXX" next to the file and renames it into place; a kill
// between the two leaves it behind. Ours (that pattern, a plain file) and older than a minute (so
// never one another process is still writing) are removed; nothing else in the folder is touched.
void removeStaleTemporaries(const QString &path, const QDateTime &now)
{
    const QFileInfo target(path);
    const QRegularExpression ours(
        QStringLiteral("\\A") + QRegularExpression::escape(target.fileName()) + QStringLiteral("\\.[A-Za-z0-9]{6}\\z"));
    const QDir folder = target.dir();
    for (const auto &entry : folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks)) {
        if (!ours.match(entry.fileName()).hasMatch())
            continue;
        if (entry.lastModified().msecsTo(now) > 60'000)
            QFile::remove(entry.filePath());
    }
}

} // namespace

LoadResult loadRecovering(const QString &path, const QDateTime &now, const QTimeZone &zone)
{
    removeStaleTemporaries(path, now);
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

    removeStaleTemporaries(path, QDateTime::currentDateTimeUtc());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw FileError(QStringLiteral("“%1” could not be written: %2").arg(path, file.errorString()));
    file.write(QJsonDocument(merged).toJson(QJsonDocument::Indented));
    if (!file.commit())
        throw FileError(QStringLiteral("“%1” could not be written: %2").arg(path, file.errorString()));
}

} // namespace nbr::WorkspaceStore
