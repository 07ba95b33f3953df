#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace nbr::test {

// A scratch folder removed after the test, with small helpers for writing and reading files in it.
class TempFolder
{
public:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QString root() const { return m_dir.path(); }
    void write(const QString &name, const QByteArray &bytes) const;
    QByteArray read(const QString &name) const;
    QStringList entries() const;

private:
    QTemporaryDir m_dir;
};

} // namespace nbr::test
