#include "storage/CacheFile.h"

#include "values/Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace nbr::CacheFile {

std::optional<QByteArray> read(const QString &path, qint64 maxBytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    if (file.size() > maxBytes)
        return std::nullopt;
    return file.readAll();
}

void write(const QString &path, const QByteArray &bytes)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        throw FileError(QStringLiteral("“%1” could not be written: its folder could not be made").arg(path));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw FileError(QStringLiteral("“%1” could not be written: %2").arg(path, file.errorString()));
    file.write(bytes);
    if (!file.commit())
        throw FileError(QStringLiteral("“%1” could not be written: %2").arg(path, file.errorString()));
}

} // namespace nbr::CacheFile
