#include "TempFolder.h"
#include "storage/WorkspaceStore.h"
#include "values/Error.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace nbr;
using nbr::test::TempFolder;

namespace {
const QTimeZone utc(QByteArrayLiteral("UTC"));
const QDateTime now = QDateTime(QDate(2025, 3, 14), QTime(9, 30, 15), Qt::UTC);
const QString stamped = QStringLiteral("workspace.unreadable-2025-03-14-093015.json");

Workspace threeProjects()
{
    Workspace workspace;
    workspace.projects.append(ProjectEntry(QStringLiteral("demo-shop-prod")));
    ProjectEntry fellBack(QStringLiteral("shop-prod"), QStringLiteral("ops@example.com"));
    fellBack.billingFellBackAt = QDateTime::fromMSecsSinceEpoch(978307200000 + 760000000500, Qt::UTC);
    workspace.projects.append(fellBack);
    workspace.projects.append(
        ProjectEntry(QStringLiteral("shop-dev"), QStringLiteral("dev@example.com"), ReadBilling::app));
    return workspace;
}

QJsonObject parse(const QByteArray &bytes)
{
    return QJsonDocument::fromJson(bytes).object();
}
} // namespace

class TestWorkspaceStore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void defaultLocation()
    {
        QVERIFY(WorkspaceStore::defaultURL().endsWith(QStringLiteral("/Nimbrel/workspace.json")));
    }

    void missingFileIsFirstStart()
    {
        TempFolder folder;
        const auto result = WorkspaceStore::loadRecovering(folder.path(QStringLiteral("workspace.json")), now, utc);
        QCOMPARE(result.workspace, Workspace{});
        QCOMPARE(result.setAside, std::nullopt);
        QVERIFY(folder.entries().isEmpty());
    }

    void readableFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("projects");
        QTest::newRow("empty object") << QByteArray("{}") << 0;
        QTest::newRow("unknown top-level member ignored") << QByteArray(R"({"theme":"dark","projects":[]})") << 0;
        QTest::newRow("null account reads as none")
            << QByteArray(R"({"projects":[{"projectID":"demo-shop-prod","account":null}]})") << 1;
        QTest::newRow("null projects read as none") << QByteArray(R"({"projects":null})") << 0;
        QTest::newRow("unknown project member ignored")
            << QByteArray(R"({"projects":[{"projectID":"shop-prod","account":"a@b.c","colour":3}]})") << 1;
    }

    void readableFiles()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, projects);
        TempFolder folder;
        folder.write(QStringLiteral("workspace.json"), content);
        const auto result = WorkspaceStore::loadRecovering(folder.path(QStringLiteral("workspace.json")), now, utc);
        QCOMPARE(result.setAside, std::nullopt);
        QCOMPARE(result.workspace.projects.size(), projects);
        QCOMPARE(folder.entries(), QStringList{QStringLiteral("workspace.json")});
    }

    void unreadableFileIsMovedAside_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("project without id") << QByteArray(R"({"projects":[{"account":"a@b.c"}]})");
        QTest::newRow("not JSON") << QByteArray("projects: none");
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("array at top") << QByteArray("[]");
        QTest::newRow("unknown billing") << QByteArray(
            R"({"projects":[{"projectID":"shop-prod","readBilling":"free"}]})");
        QTest::newRow("wrong type") << QByteArray(R"({"projects":[{"projectID":42}]})");
        QTest::newRow("projects not a list") << QByteArray(R"({"projects":{}})");
        QTest::newRow("instant as text") << QByteArray(
            R"({"projects":[{"projectID":"shop-prod","billingFellBackAt":"today"}]})");
    }

    void unreadableFileIsMovedAside()
    {
        QFETCH(QByteArray, content);
        TempFolder folder;
        folder.write(QStringLiteral("workspace.json"), content);
        const auto result = WorkspaceStore::loadRecovering(folder.path(QStringLiteral("workspace.json")), now, utc);
        QCOMPARE(result.workspace, Workspace{});
        QCOMPARE(result.setAside, folder.path(stamped));
        QCOMPARE(folder.entries(), QStringList{stamped});
        QCOMPARE(folder.read(stamped), content);
    }

    void secondUnreadableFileInTheSameSecondStays()
    {
        TempFolder folder;
        folder.write(stamped, "earlier");
        folder.write(QStringLiteral("workspace.json"), "later");
        const auto path = folder.path(QStringLiteral("workspace.json"));
        const auto result = WorkspaceStore::loadRecovering(path, now, utc);
        QCOMPARE(result.setAside, path);
        QCOMPARE(folder.read(stamped), QByteArray("earlier"));
        QCOMPARE(folder.read(QStringLiteral("workspace.json")), QByteArray("later"));
    }

    void folderAtThePathStays()
    {
        TempFolder folder;
        const auto path = folder.path(QStringLiteral("workspace.json"));
        QVERIFY(QDir().mkpath(path));
        const auto result = WorkspaceStore::loadRecovering(path, now, utc);
        QCOMPARE(result.setAside, path);
        QCOMPARE(result.workspace, Workspace{});
        QVERIFY(QFileInfo(path).isDir());
        QCOMPARE(folder.entries(), QStringList{QStringLiteral("workspace.json")});
        // Saving must not replace what it could not read either.
        QVERIFY_THROWS_EXCEPTION(FileError, WorkspaceStore::save(threeProjects(), path));
        QVERIFY(QFileInfo(path).isDir());
    }

    void stampUsesTheGivenTimeZone()
    {
        TempFolder folder;
        folder.write(QStringLiteral("workspace.json"), "nonsense");
        const QTimeZone plusTwo(7200);
        const auto result = WorkspaceStore::loadRecovering(folder.path(QStringLiteral("workspace.json")), now, plusTwo);
        QCOMPARE(result.setAside, folder.path(QStringLiteral("workspace.unreadable-2025-03-14-113015.json")));
    }

    void saveWritesTheDocumentedForm()
    {
        TempFolder folder;
        const auto path = folder.path(QStringLiteral("deep/er/workspace.json"));
        WorkspaceStore::save(threeProjects(), path);
        const auto bytes = folder.read(QStringLiteral("deep/er/workspace.json"));
        const auto expected = QByteArray(R"({
    "projects": [
        {
            "projectID": "demo-shop-prod"
        },
        {
            "account": "ops@example.com",
            "billingFellBackAt": 760000000.5,
            "projectID": "shop-prod"
        },
        {
            "account": "dev@example.com",
            "projectID": "shop-dev",
            "readBilling": "app"
        }
    ]
}
)");
        QCOMPARE(bytes, expected);
        QCOMPARE(WorkspaceStore::load(path), threeProjects());
    }

    void roundTripIsByteIdentical()
    {
        TempFolder folder;
        const auto path = folder.path(QStringLiteral("workspace.json"));
        WorkspaceStore::save(threeProjects(), path);
        const auto first = folder.read(QStringLiteral("workspace.json"));
        WorkspaceStore::save(WorkspaceStore::load(path), path);
        QCOMPARE(folder.read(QStringLiteral("workspace.json")), first);
    }

    void saveKeepsUnknownMembers()
    {
        TempFolder folder;
        folder.write(QStringLiteral("workspace.json"),
            R"({"future":{"b":1,"a":[true]},"projects":[{"projectID":"old-project"}]})");
        const auto path = folder.path(QStringLiteral("workspace.json"));
        WorkspaceStore::save(threeProjects(), path);
        const auto object = parse(folder.read(QStringLiteral("workspace.json")));
        QCOMPARE(object.value(u"future").toObject(), parse(R"({"b":1,"a":[true]})"));
        QCOMPARE(object.value(u"projects").toArray().size(), 3);
        QCOMPARE(WorkspaceStore::load(path), threeProjects());
    }

    void saveReplacesNonJSON_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not JSON") << QByteArray("<<garbage>>");
        QTest::newRow("array") << QByteArray("[1,2]");
    }

    void saveReplacesNonJSON()
    {
        QFETCH(QByteArray, content);
        TempFolder folder;
        folder.write(QStringLiteral("workspace.json"), content);
        WorkspaceStore::save(threeProjects(), folder.path(QStringLiteral("workspace.json")));
        const auto object = parse(folder.read(QStringLiteral("workspace.json")));
        QCOMPARE(object.keys(), QStringList{QStringLiteral("projects")});
        QCOMPARE(folder.entries(), QStringList{QStringLiteral("workspace.json")});
    }

    // A temp file of an interrupted save is cleared away later; anything else stays.
    void staleTemporariesAreRemoved()
    {
        TempFolder folder;
        const auto aged = [&](const QString &name, int secondsOld) {
            folder.write(name, "{}");
            QFile file(folder.path(name));
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(
                QDateTime::currentDateTimeUtc().addSecs(-secondsOld), QFileDevice::FileModificationTime));
        };
        aged(QStringLiteral("workspace.json.Ab12Cd"), 120); // ours, stale
        aged(QStringLiteral("workspace.json.Zz99Yy"), 5); // ours, maybe still being written
        aged(QStringLiteral("workspace.json.bak"), 120); // not the pattern
        aged(QStringLiteral("workspace.json.Ab12Cd7"), 120); // not the pattern
        aged(QStringLiteral("notes.txt.Ab12Cd"), 120); // another file's
        QVERIFY(QDir().mkpath(folder.path(QStringLiteral("workspace.json.Dir123")))); // a folder
        WorkspaceStore::save(Workspace{}, folder.path(QStringLiteral("workspace.json")));
        QCOMPARE(folder.entries(),
            (QStringList{"notes.txt.Ab12Cd", "workspace.json", "workspace.json.Ab12Cd7", "workspace.json.Dir123",
                "workspace.json.Zz99Yy", "workspace.json.bak"}));
        // Loading clears them too, once they are old enough.
        aged(QStringLiteral("workspace.json.Qw3rTy"), 3600);
        WorkspaceStore::loadRecovering(
            folder.path(QStringLiteral("workspace.json")), QDateTime::currentDateTimeUtc(), utc);
        QVERIFY(!folder.entries().contains(QStringLiteral("workspace.json.Qw3rTy")));
        QVERIFY(folder.entries().contains(QStringLiteral("workspace.json.Zz99Yy")));
    }

    void saveFailsWhenTheFolderCannotBeMade()
    {
        TempFolder folder;
        folder.write(QStringLiteral("blocker"), "a file where a folder should be");
        QVERIFY_THROWS_EXCEPTION(
            FileError, WorkspaceStore::save(threeProjects(), folder.path(QStringLiteral("blocker/workspace.json"))));
        QCOMPARE(folder.read(QStringLiteral("blocker")), QByteArray("a file where a folder should be"));
    }
};

QTEST_GUILESS_MAIN(TestWorkspaceStore)
#include "tst_workspacestore.moc"
