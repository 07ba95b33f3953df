#include "TempFolder.h"
#include "alerts/SeenAlerts.h"
#include "values/Error.h"

#include <QFile>
#include <QTest>

using namespace nbr;
using nbr::test::TempFolder;

namespace {
const QDateTime now(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC);
}

class TestSeenAlerts : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void keptBetweenRuns()
    {
        TempFolder folder;
        SeenAlerts seen;
        seen.alerts.insert(QStringLiteral("projects/p/alerts/a"), {now.addMSecs(250), false});
        seen.alerts.insert(QStringLiteral("projects/p/alerts/b"), {now.addDays(-3), true});
        // The cache folder may not exist yet.
        const QString path = SeenAlerts::path(folder.path(QStringLiteral("cache/Nimbrel")));
        seen.save(path);
        QCOMPARE(SeenAlerts::load(path), seen);
        // Nothing is left beside it: the file is written whole or not at all.
        QCOMPARE(QDir(folder.path(QStringLiteral("cache/Nimbrel"))).entryList(QDir::Files),
            QStringList{QStringLiteral("alerts-seen.json")});
    }

    void unreadableIsEmpty_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("not JSON") << QByteArray("{\"version\": 1, \"alerts\": {");
        QTest::newRow("another version") << QByteArray(R"({"version": 2, "alerts": {"a": {"told": 1}}})");
        QTest::newRow("no version") << QByteArray(R"({"alerts": {"a": {"told": 1}}})");
        QTest::newRow("an array") << QByteArray("[]");
        QTest::newRow("empty") << QByteArray();
    }

    void unreadableIsEmpty()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(SeenAlerts::decode(bytes).alerts.isEmpty());
    }

    void unreadableEntriesAreSkipped()
    {
        const auto seen = SeenAlerts::decode(
            R"({"version": 1, "alerts": {"a": {"told": 100}, "b": {"told": "yesterday"}, "c": 3, "d": {"told": 1e300}}})");
        QCOMPARE(seen.alerts.keys(), QStringList{QStringLiteral("a")});
        QVERIFY(!seen.alerts.value(QStringLiteral("a")).resolvedTold);
    }

    void missingFileIsEmpty()
    {
        TempFolder folder;
        QVERIFY(SeenAlerts::load(SeenAlerts::path(folder.root())).alerts.isEmpty());
    }

    void prunedAfterThirtyDays()
    {
        SeenAlerts seen;
        seen.alerts.insert(QStringLiteral("recent"), {now.addDays(-29), true});
        seen.alerts.insert(QStringLiteral("old"), {now.addDays(-31), true});
        seen.alerts.insert(QStringLiteral("old but open"), {now.addDays(-45), false});
        QVERIFY(seen.prune(now, {QStringLiteral("old but open")}));
        auto names = seen.alerts.keys();
        names.sort();
        QCOMPARE(names, (QStringList{QStringLiteral("old but open"), QStringLiteral("recent")}));
        QVERIFY(!seen.prune(now, {QStringLiteral("old but open")}));
    }

    void aFailedSaveSaysWhy()
    {
        TempFolder folder;
        // The file's place is taken by a folder.
        QVERIFY(QDir().mkpath(SeenAlerts::path(folder.root())));
        SeenAlerts seen;
        seen.alerts.insert(QStringLiteral("a"), {now, false});
        QVERIFY_THROWS_EXCEPTION(FileError, seen.save(SeenAlerts::path(folder.root())));
    }
};

QTEST_GUILESS_MAIN(TestSeenAlerts)
#include "tst_seenalerts.moc"
