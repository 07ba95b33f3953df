#include "AwaitTask.h"
#include "FakeGoogle.h"
#include "TempFolder.h"
#include "updates/Updater.h"

#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>

using namespace nbr;
using namespace nbr::test;

namespace {
QByteArray appcast(const QStringList &versions, const QByteArray &linkBase = "https://nimbrel.example/download/")
{
    QByteArray xml = R"(<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0" xmlns:sparkle="http://www.andymatuschak.org/xml-namespaces/sparkle"><channel><title>Nimbrel</title>)";
    for (const auto &version : versions)
        xml += "<item><title>Nimbrel " + version.toUtf8() + "</title><link>" + linkBase + version.toUtf8()
            + "</link><sparkle:version>" + version.toUtf8() + "</sparkle:version></item>";
    return xml + "</channel></rss>";
}
} // namespace

class TestUpdater : public QObject
{
    Q_OBJECT

    TempFolder m_folder;
    QSettings m_settings{m_folder.path(QStringLiteral("settings.ini")), QSettings::IniFormat};

private Q_SLOTS:
    void compareVersions_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("order");
        QTest::newRow("1.10 > 1.9") << "1.10"
                                    << "1.9" << 1;
        QTest::newRow("equal") << "0.1.0"
                               << "0.1" << 0;
        QTest::newRow("older") << "0.9.9"
                               << "1.0" << -1;
        QTest::newRow("patch") << "2.0.1"
                               << "2.0.0" << 1;
        QTest::newRow("numbers before text") << "10"
                                             << "1a" << -1;
        QTest::newRow("text after the number it starts with") << "1.0a"
                                                              << "1.0" << 1;
        QTest::newRow("numbers beyond 64 bits") << "1.99999999999999999999"
                                                << "1.100000000000000000000" << -1;
        QTest::newRow("leading zeros") << "1.010"
                                       << "1.10" << 0;
    }

    // The newest feed item must not depend on the feed's order: the comparison is a total order.
    void versionOrderIsTotal()
    {
        const QStringList versions{"1", "1.0", "1.0.1", "1.0a", "1a", "9", "10", "10a", "1.10", "1.9", "1.9b", "b", "a",
            "1.0-beta", "1.0-rc1", "2.0", "007", "99999999999999999999", "0"};
        for (const auto &a : versions) {
            QCOMPARE(Updater::compareVersions(a, a), 0);
            for (const auto &b : versions) {
                QCOMPARE(Updater::compareVersions(a, b), -Updater::compareVersions(b, a));
                for (const auto &c : versions) {
                    if (Updater::compareVersions(a, b) <= 0 && Updater::compareVersions(b, c) <= 0)
                        QVERIFY2(Updater::compareVersions(a, c) <= 0, qPrintable(a + u' ' + b + u' ' + c));
                }
            }
        }
        // So the newest item is the same whatever order the feed lists them in.
        QStringList shuffled = versions;
        const auto newest = Updater::newestItem(appcast(versions)).first;
        std::reverse(shuffled.begin(), shuffled.end());
        QCOMPARE(Updater::newestItem(appcast(shuffled)).first, newest);
    }

    // Only a web page is offered for download; a feed that points elsewhere is named as such.
    void downloadLinks_data()
    {
        QTest::addColumn<QByteArray>("linkBase");
        QTest::addColumn<bool>("offered");
        QTest::newRow("https") << QByteArray("https://nimbrel.example/download/") << true;
        QTest::newRow("http to this machine") << QByteArray("http://127.0.0.1:8080/") << true;
        QTest::newRow("http elsewhere") << QByteArray("http://nimbrel.example/") << false;
        QTest::newRow("a local file") << QByteArray("file:///usr/share/applications/xterm.desktop?") << false;
        QTest::newRow("another scheme") << QByteArray("ssh://nimbrel.example/") << false;
    }

    void downloadLinks()
    {
        QFETCH(QByteArray, linkBase);
        QFETCH(bool, offered);
        FakeGoogle server;
        server.enqueue(FakeResponse::raw(200, appcast({"2.0"}, linkBase), "application/rss+xml"));
        QNetworkAccessManager network;
        Updater updater(&network, QStringLiteral("1.9"), server.url(), &m_settings);
        const auto result = awaitTask(updater.check());
        QCOMPARE(int(result.kind), int(Updater::Result::Kind::available));
        QCOMPARE(result.downloadPage.isValid(), offered);
        QCOMPARE(result.message.contains(u"not an https address"), !offered);
    }

    void compareVersions()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        QCOMPARE(Updater::compareVersions(a, b), order);
        QCOMPARE(Updater::compareVersions(b, a), -order);
    }

    void updateChecks_data()
    {
        QTest::addColumn<QByteArray>("feed");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("newer") << appcast({"1.9", "1.10"}) << int(Updater::Result::Kind::available)
                               << "Nimbrel 1.10 is available. You have 1.9.";
        QTest::newRow("same") << appcast({"1.8", "1.9"}) << int(Updater::Result::Kind::upToDate)
                              << "Nimbrel 1.9 is the newest version.";
        QTest::newRow("older") << appcast({"1.2"}) << int(Updater::Result::Kind::upToDate)
                               << "Nimbrel 1.9 is the newest version.";
        QTest::newRow("malformed") << QByteArray("<rss><channel><item>") << int(Updater::Result::Kind::failed)
                                   << "The update feed could not be read.";
        QTest::newRow("no versions") << appcast({}) << int(Updater::Result::Kind::failed)
                                     << "The update feed lists no version.";
    }

    void updateChecks()
    {
        QFETCH(QByteArray, feed);
        QFETCH(int, kind);
        QFETCH(QString, message);
        FakeGoogle server;
        server.enqueue(FakeResponse::raw(200, feed, "application/rss+xml"));
        QNetworkAccessManager network;
        Updater updater(&network, QStringLiteral("1.9"), server.url(), &m_settings);
        QSignalSpy canCheck(&updater, &Updater::canCheckChanged);
        QVERIFY(updater.canCheck());
        auto task = updater.check();
        QVERIFY(!updater.canCheck()); // while the check runs
        const auto result = awaitTask(std::move(task));
        QVERIFY(updater.canCheck());
        QCOMPARE(canCheck.size(), 2);
        QCOMPARE(int(result.kind), kind);
        QCOMPARE(result.message, message);
        if (result.kind == Updater::Result::Kind::available)
            QCOMPARE(result.downloadPage, QUrl(QStringLiteral("https://nimbrel.example/download/1.10")));
    }

    void notConfiguredAndSettingKept()
    {
        QNetworkAccessManager network;
        Updater updater(&network, QStringLiteral("1.0"), QUrl(), &m_settings);
        QCOMPARE(awaitTask(updater.check()).message, QStringLiteral("Updates are not configured for this build."));
        updater.setAutomaticChecks(false);
        Updater reopened(&network, QStringLiteral("1.0"), QUrl(), &m_settings);
        QVERIFY(!reopened.automaticChecks());
    }

    // NBR_FEED_URL stands in for the build's address; a feed that is plain http to another
    // machine is refused rather than trusted.
    void feedOverride_data()
    {
        QTest::addColumn<QString>("override");
        QTest::addColumn<QString>("feed");
        QTest::addColumn<bool>("refused");
        QTest::newRow("none") << ""
                              << "https://updates.example/appcast.xml" << false;
        QTest::newRow("loopback") << "http://127.0.0.1:9/appcast.xml"
                                  << "http://127.0.0.1:9/appcast.xml" << false;
        QTest::newRow("http elsewhere") << "http://updates.example/appcast.xml"
                                        << "http://updates.example/appcast.xml" << true;
    }

    void feedOverride()
    {
        QFETCH(QString, override);
        QFETCH(QString, feed);
        QFETCH(bool, refused);
        QProcessEnvironment environment;
        if (!override.isEmpty())
            environment.insert(QStringLiteral("NBR_FEED_URL"), override);
        const QUrl configured(QStringLiteral("https://updates.example/appcast.xml"));
        const QUrl chosen = Updater::feedFromEnvironment(configured, environment);
        QCOMPARE(chosen, QUrl(feed));
        if (refused) {
            QNetworkAccessManager network;
            Updater updater(&network, QStringLiteral("1.0"), chosen, &m_settings);
            const auto result = awaitTask(updater.check());
            QCOMPARE(int(result.kind), int(Updater::Result::Kind::failed));
        }
    }
};

QTEST_GUILESS_MAIN(TestUpdater)
#include "tst_updater.moc"
