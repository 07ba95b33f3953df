#include "AddProjectSheet.h"
#include "FakeGoogle.h"
#include "ModelFixture.h"
#include "MainWindow.h"
#include "SettingsView.h"
#include "Updater.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace nbr;
using namespace nbr::test;

namespace {
const QString first = QStringLiteral("first@example.com");
const QString second = QStringLiteral("second@example.com");

QByteArray appcast(const QStringList &versions, const QByteArray &linkBase = "https://nimbrel.example/download/")
{
    QByteArray xml = R"(<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0" xmlns:sparkle="http://www.andymatuschak.org/xml-namespaces/sparkle"><channel><title>Nimbrel</title>)";
    for (const auto &version : versions)
        xml += "<item><title>Nimbrel " + version.toUtf8() + "</title><link>" + linkBase + version.toUtf8() + "</link><sparkle:version>" + version.toUtf8() + "</sparkle:version></item>";
    return xml + "</channel></rss>";
}
} // namespace

class TestSheets : public QObject
{
    Q_OBJECT

    std::unique_ptr<ModelFixture> f;

    std::unique_ptr<AppModel> modelWithAccounts(const QStringList &accounts)
    {
        f->settings()->setValue("accounts", accounts);
        return f->makeModel();
    }

private Q_SLOTS:
    void init() { f = std::make_unique<ModelFixture>(); }
    void cleanup() { f.reset(); }

    void hintAndAddRules_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("hint");
        QTest::addColumn<bool>("canAdd");
        QTest::newRow("capitals and a trailing blank") << "My-Project-123 " << false << true;
        QTest::newRow("three letters") << "abc" << true << false;
        QTest::newRow("leading digit") << "1project" << true << false;
        QTest::newRow("trailing hyphen") << "my-project-" << true << false;
        QTest::newRow("empty") << "" << false << false;
        QTest::newRow("only blanks") << "   " << false << false;
    }

    void hintAndAddRules()
    {
        QFETCH(QString, typed);
        QFETCH(bool, hint);
        QFETCH(bool, canAdd);
        auto model = modelWithAccounts({first});
        AddProjectSheet sheet(model.get());
        QCOMPARE(sheet.width(), AddProjectSheet::sheetWidth);
        QVERIFY(sheet.showsProjectForm());
        QTest::keyClicks(sheet.projectIDField(), typed);
        QCOMPARE(sheet.hint()->isVisibleTo(&sheet), hint);
        QCOMPARE(sheet.addButton()->isEnabled(), canAdd);
        // Return adds only when Add is enabled.
        sheet.show();
        QTest::keyClick(sheet.projectIDField(), Qt::Key_Return);
        QCOMPARE(model->workspace().projects.size(), canAdd ? 1 : 0);
        if (canAdd) {
            QCOMPARE(model->workspace().projects.constFirst(), ProjectEntry(QStringLiteral("my-project-123"), first));
            QCOMPARE(sheet.result(), int(QDialog::Accepted));
        }
    }

    void escapeCloses_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("project form") << true;
        QTest::newRow("sign-in offer") << false;
    }

    void escapeCloses()
    {
        QFETCH(bool, signedIn);
        auto model = modelWithAccounts(signedIn ? QStringList{first} : QStringList{});
        AddProjectSheet sheet(model.get());
        sheet.show();
        QCOMPARE(sheet.showsProjectForm(), signedIn);
        QTest::keyClick(&sheet, Qt::Key_Escape);
        QVERIFY(!sheet.isVisible());
        QCOMPARE(sheet.result(), int(QDialog::Rejected));
        QVERIFY(model->workspace().projects.isEmpty());
    }

    void accountPickerFollowsSignIns()
    {
        auto model = modelWithAccounts({});
        model->setClient({QStringLiteral("c.apps"), QStringLiteral("s")});
        AddProjectSheet sheet(model.get());
        sheet.show();
        QVERIFY(!sheet.showsProjectForm());
        f->serveSignIn(first);
        sheet.findChild<QPushButton *>(QStringLiteral("signIn"))->click();
        // The sheet stays and turns into the form, with the new account picked.
        QTRY_VERIFY(sheet.showsProjectForm());
        QVERIFY(sheet.isVisible());
        QCOMPARE(sheet.accountPicker()->currentText(), first);
        // Another sign-in while the sheet is open does not move the choice.
        f->serveSignIn(second);
        model->signIn();
        QTRY_COMPARE(sheet.accountPicker()->count(), 2);
        QCOMPARE(sheet.accountPicker()->currentText(), first);
    }

    void failedSignInShowsTheError()
    {
        auto model = modelWithAccounts({});
        model->setClient({QStringLiteral("c.apps"), QStringLiteral("s")});
        AddProjectSheet sheet(model.get());
        sheet.show();
        f->serveSignIn(first, QStringLiteral("access_denied"));
        sheet.findChild<QPushButton *>(QStringLiteral("signIn"))->click();
        auto *error = sheet.findChild<QLabel *>(QStringLiteral("signInError"));
        QTRY_COMPARE(error->text(), QStringLiteral("Google did not allow the sign-in: access_denied"));
        QVERIFY(error->isVisibleTo(&sheet));
        QVERIFY(!sheet.showsProjectForm());
    }

    void signInWithoutClientOpensSettings()
    {
        auto model = modelWithAccounts({});
        AddProjectSheet sheet(model.get());
        sheet.show();
        QSignalSpy settings(&sheet, &AddProjectSheet::settingsRequested);
        sheet.findChild<QPushButton *>(QStringLiteral("signIn"))->click();
        // The sheet decides once the keychain has said whether a client is stored.
        QTRY_COMPARE(settings.size(), 1);
        QVERIFY(!sheet.isVisible());
        QVERIFY(f->openedURLs.isEmpty());
    }

    void demoButtons()
    {
        auto model = modelWithAccounts({});
        AddProjectSheet sheet(model.get());
        sheet.show();
        sheet.findChild<QPushButton *>(QStringLiteral("tryDemo"))->click();
        QCOMPARE(model->workspace().projects.size(), 1);
        QVERIFY(model->workspace().projects.constFirst().isDemo());
        QCOMPARE(sheet.result(), int(QDialog::Accepted));
    }

    void settingsRowsAndClient()
    {
        auto model = modelWithAccounts({first, second});
        SettingsView settings(model.get(), nullptr);
        QCOMPARE(settings.size(), QSize(500, 600));
        QCOMPARE(settings.findChildren<QWidget *>(QStringLiteral("accountRow")).size(), 2);
        QVERIFY(!settings.signInButton()->isEnabled());
        settings.show();
        QTest::keyClicks(settings.clientIDField(), QStringLiteral("123.apps"));
        QVERIFY(!settings.signInButton()->isEnabled());
        QTest::keyClicks(settings.clientSecretField(), QStringLiteral("s3cret"));
        QVERIFY(settings.signInButton()->isEnabled());
        QCOMPARE(settings.clientSecretField()->echoMode(), QLineEdit::Password);
        QCOMPARE(model->client(), (OAuthClient{"123.apps", "s3cret"}));
        // The secret lives in the keychain, never in the settings file, and comes back on reopening.
        QTRY_COMPARE(awaitTask(f->keychain.get(AppModel::clientSecretAccount)), std::optional<QString>("s3cret"));
        QVERIFY(!f->folder.read(QStringLiteral("settings.ini")).contains("s3cret"));
        auto reopened = f->makeModel();
        QSignalSpy loaded(reopened.get(), &AppModel::clientLoaded);
        QVERIFY(loaded.wait(10000));
        SettingsView again(reopened.get(), nullptr);
        QCOMPARE(again.clientSecretField()->text(), QStringLiteral("s3cret"));

        settings.findChildren<QPushButton *>(QStringLiteral("signOut")).constFirst()->click();
        QCOMPARE(model->accounts(), QStringList{second});
        QTRY_COMPARE(settings.findChildren<QWidget *>(QStringLiteral("accountRow")).size(), 1);
    }

    void bundledClientHidesTheClientSection()
    {
        auto env = f->environment();
        env.bundledClientID = QStringLiteral("bundled.apps");
        AppModel model(env);
        SettingsView settings(&model, nullptr);
        QVERIFY(!settings.findChild<QWidget *>(QStringLiteral("clientSection")));
        auto plain = f->makeModel();
        SettingsView other(plain.get(), nullptr);
        QVERIFY(other.findChild<QWidget *>(QStringLiteral("clientSection")));
        QVERIFY(other.findChild<QLabel *>(QStringLiteral("noAccounts")));
    }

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
        const QStringList versions{"1", "1.0", "1.0.1", "1.0a", "1a", "9", "10", "10a", "1.10", "1.9", "1.9b", "b",
            "a", "1.0-beta", "1.0-rc1", "2.0", "007", "99999999999999999999", "0"};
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
        Updater updater(&network, QStringLiteral("1.9"), server.url(), f->settings().get());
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
        Updater updater(&network, QStringLiteral("1.9"), server.url(), f->settings().get());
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

    // A build without a feed shows no updates section and no "Check for Updates…" command.
    void updatesOnlyWithAFeed_data()
    {
        QTest::addColumn<QUrl>("feed");
        QTest::addColumn<bool>("offered");
        QTest::newRow("no feed") << QUrl() << false;
        QTest::newRow("a feed") << QUrl(QStringLiteral("https://updates.example/appcast.xml")) << true;
    }

    void updatesOnlyWithAFeed()
    {
        QFETCH(QUrl, feed);
        QFETCH(bool, offered);
        qunsetenv("NBR_FEED_URL");
        auto model = f->makeModel();
        QNetworkAccessManager network;
        Updater updater(&network, QStringLiteral("1.0"), feed, f->settings().get());
        SettingsView settings(model.get(), &updater);
        bool checkButton = false;
        for (auto *button : settings.findChildren<QPushButton *>())
            checkButton = checkButton || button->text() == u"Check for Updates…";
        QCOMPARE(checkButton, offered);
        MainWindow window(model.get(), &updater);
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        QCOMPARE(window.findChild<QAction *>(QStringLiteral("checkForUpdates")) != nullptr, offered);
    }

    void feedAddress()
    {
        QNetworkAccessManager network;
        Updater updater(&network, QStringLiteral("1.0"), QUrl(), f->settings().get());
        QCOMPARE(awaitTask(updater.check()).message, QStringLiteral("Updates are not configured for this build."));
        qputenv("NBR_FEED_URL", "http://updates.example/appcast.xml");
        QCOMPARE(updater.feedURL(), QUrl(QStringLiteral("http://updates.example/appcast.xml")));
        // Plain http to another machine is refused rather than trusted.
        QCOMPARE(int(awaitTask(updater.check()).kind), int(Updater::Result::Kind::failed));
        qunsetenv("NBR_FEED_URL");
        updater.setAutomaticChecks(false);
        Updater reopened(&network, QStringLiteral("1.0"), QUrl(), f->settings().get());
        QVERIFY(!reopened.automaticChecks());
    }
};

QTEST_MAIN(TestSheets)
#include "tst_sheets.moc"
