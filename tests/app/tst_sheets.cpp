#include "AddProjectSheet.h"
#include "FakeGoogle.h"
#include "ModelFixture.h"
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

QByteArray appcast(const QStringList &versions)
{
    QByteArray xml = R"(<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0" xmlns:sparkle="http://www.andymatuschak.org/xml-namespaces/sparkle"><channel><title>Nimbrel</title>)";
    for (const auto &version : versions)
        xml += "<item><title>Nimbrel " + version.toUtf8() + "</title><link>https://nimbrel.example/download/"
            + version.toUtf8() + "</link><sparkle:version>" + version.toUtf8() + "</sparkle:version></item>";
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
