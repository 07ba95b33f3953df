#include "TempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace nbr::test {

void TempFolder::write(const QString &name, const QByteArray &bytes) const
{
    const auto file = path(name);
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        qFatal("cannot write test fixture %s", qPrintable(file));
}

QByteArray TempFolder::read(const QString &name) const
{
    QFile in(path(name));
    if (!in.open(QIODevice::ReadOnly))
        return {};
    return in.readAll();
}

QStringList TempFolder::entries() const
{
    return QDir(root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace nbr::test
