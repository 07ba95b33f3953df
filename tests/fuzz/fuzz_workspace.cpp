// The workspace file: any file either loads or is set aside, and what loads survives a save and
// a second load unchanged.
#include "FuzzCheck.h"
#include "storage/WorkspaceStore.h"
#include "values/Workspace.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    nbr::fuzz::ensureApplication();
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("workspace.json"));
    for (const auto &name : QDir(folder.path()).entryList(QDir::Files))
        QFile::remove(folder.filePath(name));
    {
        QFile file(path);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly));
        file.write(nbr::fuzz::bytes(data, size));
    }
    const auto now = QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);
    const auto loaded = nbr::WorkspaceStore::loadRecovering(path, now, QTimeZone::utc());
    if (loaded.setAside) {
        // Never lost: the bytes are still there, under the set-aside name.
        QFile kept(*loaded.setAside);
        FUZZ_CHECK(kept.open(QIODevice::ReadOnly));
        FUZZ_CHECK(kept.readAll() == nbr::fuzz::bytes(data, size));
        FUZZ_CHECK(loaded.workspace.projects.isEmpty());
        return 0;
    }
    nbr::WorkspaceStore::save(loaded.workspace, path);
    const auto reloaded = nbr::WorkspaceStore::loadRecovering(path, now, QTimeZone::utc());
    FUZZ_CHECK(!reloaded.setAside);
    FUZZ_CHECK(reloaded.workspace == loaded.workspace);
    return 0;
}
