#include "alerts/SeenAlerts.h"

#include "values/Error.h"
#include "values/Instant.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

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
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A few hundred bytes an alert; a file far larger than any real one is not ours to read.
    constexpr qint64 limit = 16 * 1024 * 1024;
    if (file.size() > limit)
        return {};
    return decode(file.readAll());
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
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        throw FileError(QStringLiteral("“%1” could not be written: its folder could not be made").arg(path));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw FileError(QStringLiteral("“%1” could not be written: %2").arg(path, file.errorString()));
    file.write(encode());
    if (!file.commit())
        throw FileError(QStringLiteral("“%1” could not be written: %2").arg(path, file.errorString()));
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
