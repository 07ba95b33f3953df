#include "storage/SessionCache.h"

#include "storage/CacheFile.h"
#include "values/Error.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

namespace nbr {

QString SessionCache::defaultPath()
{
    auto folder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (folder.isEmpty()) // no cache folder reported: the XDG default under the home folder
        folder = QDir::homePath() + QStringLiteral("/.cache");
    return folder + QStringLiteral("/Nimbrel/session.json");
}

SessionCache SessionCache::decode(const QByteArray &json)
{
    const auto document = QJsonDocument::fromJson(json);
    const auto root = document.object();
    // Another format (older or newer) is not guessed at: the next discovery writes ours.
    if (!document.isObject() || root.value(QStringLiteral("version")).toInt() != version)
        return {};
    SessionCache cache;
    try {
        const auto projects = root.value(QStringLiteral("projects")).toObject();
        for (auto it = projects.begin(); it != projects.end(); ++it) {
            const auto entry = it.value().toObject();
            Project project;
            project.account = entry.value(QStringLiteral("account")).toString();
            for (const auto &resource : entry.value(QStringLiteral("resources")).toArray()) {
                auto decoded = Resource::fromJson(resource);
                // A resource filed under another project is not this project's.
                if (decoded.project != it.key())
                    return {};
                project.resources.append(std::move(decoded));
            }
            if (!project.account.isEmpty())
                cache.projects.insert(it.key(), std::move(project));
        }
    } catch (const Error &) {
        return {};
    }
    if (const auto selection = root.value(QStringLiteral("selection")); selection.isString())
        cache.selection = selection.toString();
    if (const auto preset = root.value(QStringLiteral("preset")); preset.isString())
        cache.preset = fromRawValue<WindowPreset>(preset.toString());
    return cache;
}

SessionCache SessionCache::load(const QString &path)
{
    // A cache has no business being large; anything past this is not ours.
    constexpr qint64 maxBytes = 64LL * 1024 * 1024;
    const auto bytes = CacheFile::read(path, maxBytes);
    return bytes ? decode(*bytes) : SessionCache{};
}

QByteArray SessionCache::encode() const
{
    QJsonObject projectsJson;
    for (auto it = projects.cbegin(); it != projects.cend(); ++it) {
        QJsonArray resources;
        for (const auto &resource : it->resources)
            resources.append(resource.toJson());
        projectsJson.insert(
            it.key(), QJsonObject{{QStringLiteral("account"), it->account}, {QStringLiteral("resources"), resources}});
    }
    QJsonObject root{{QStringLiteral("version"), version}, {QStringLiteral("projects"), projectsJson}};
    if (selection)
        root.insert(QStringLiteral("selection"), *selection);
    if (preset)
        root.insert(QStringLiteral("preset"), rawValue(*preset));
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

void SessionCache::save(const QString &path) const
{
    CacheFile::write(path, encode());
}

} // namespace nbr
