#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace nbr {

// A file of the cache folder, read and written whole. Losing one costs only work done again, so a
// read that fails is simply nothing; a write is atomic, so a reader never sees half a file.
namespace CacheFile {

// The file's bytes, or nothing when it cannot be opened or is larger than `maxBytes` (a file far
// larger than any the app writes is not one of ours).
std::optional<QByteArray> read(const QString &path, qint64 maxBytes);
// Replaces the file with `bytes`, making its folder first; throws FileError.
void write(const QString &path, const QByteArray &bytes);

} // namespace CacheFile
} // namespace nbr
