#include "alerts/SeenAlerts.h"

#include "storage/CacheFile.h"
#include "values/Instant.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>

namespace nbr {

QString SeenAlerts::path(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("alerts-seen.json"));
}

SeenAlerts SeenAlerts::decode(const QByteArray &json)
{
    SeenAlerts seen;
    const auto root = QJsonDocument::fromJson(json).object();
    if (root.value(QLatin1String("version")).toInt() != version)
        return seen;
    const auto alerts = root.value(QLatin1String("alerts")).toObject();
    for (auto it = alerts.constBegin(); it != alerts.constEnd(); ++it) {
        const auto entry = it.value().toObject();
        const auto told = entry.value(QLatin1String("told"));
        if (!told.isDouble())
            continue;
        const QDateTime instant = Instant::fromReferenceSeconds(told.toDouble());
        if (!instant.isValid())
            continue;
        seen.alerts.insert(it.key(), {instant, entry.value(QLatin1String("resolvedTold")).toBool()});
    }
    return seen;
}

SeenAlerts SeenAlerts::load(const QString &path)
{
    // A few hundred bytes an alert; a file far larger than any real one is not ours to read.
    constexpr qint64 limit = 16 * 1024 * 1024;
    const auto bytes = CacheFile::read(path, limit);
    return bytes ? decode(*bytes) : SeenAlerts{};
}

QByteArray SeenAlerts::encode() const
{
    QJsonObject entries;
    for (auto it = alerts.constBegin(); it != alerts.constEnd(); ++it) {
        QJsonObject entry{{QStringLiteral("told"), Instant::toReferenceSeconds(it->told)}};
        if (it->resolvedTold)
            entry.insert(QStringLiteral("resolvedTold"), true);
        entries.insert(it.key(), entry);
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("version"), version}, {QStringLiteral("alerts"), entries}})
        .toJson(QJsonDocument::Compact);
}

void SeenAlerts::save(const QString &path) const
{
    CacheFile::write(path, encode());
}

bool SeenAlerts::prune(const QDateTime &now, const QSet<QString> &keep)
{
    const QDateTime cutoff = now.addSecs(-keptSeconds);
    bool changed = false;
    for (auto it = alerts.begin(); it != alerts.end();) {
        if (it->told < cutoff && !keep.contains(it.key())) {
            it = alerts.erase(it);
            changed = true;
        } else {
            ++it;
        }
    }
    return changed;
}

} // namespace nbr
