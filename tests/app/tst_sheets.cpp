#include "FakeGoogle.h"
#include "LookAt.h"
#include "MainWindow.h"
#include "ModelFixture.h"
#include "updates/Updater.h"
#include "views/dialogs/AddProjectSheet.h"
#include "views/dialogs/SettingsView.h"
#include "views/window/WelcomeView.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>

using namespace nbr;
using namespace nbr::test;

namespace {
const QString first = QStringLiteral("first@example.com");
const QString second = QStringLiteral("second@example.com");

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
        AddProjectSheet sheet(model->projects(), model->accounts());
        QCOMPARE(sheet.width(), AddProjectSheet::sheetWidth);
        QVERIFY(sheet.showsProjectForm());
        QTest::keyClicks(sheet.projectIDField(), typed);
        QCOMPARE(sheet.hint()->isVisibleTo(&sheet), hint);
        QCOMPARE(sheet.addButton()->isEnabled(), canAdd);
        // Return adds only when Add is enabled.
        sheet.show();
        QTest::keyClick(sheet.projectIDField(), Qt::Key_Return);
        QCOMPARE(model->projects()->workspace().projects.size(), canAdd ? 1 : 0);
        if (canAdd) {
            QCOMPARE(model->projects()->workspace().projects.constFirst(),
                ProjectEntry(QStringLiteral("my-project-123"), first));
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
        AddProjectSheet sheet(model->projects(), model->accounts());
        sheet.show();
        QCOMPARE(sheet.showsProjectForm(), signedIn);
        QTest::keyClick(&sheet, Qt::Key_Escape);
        QVERIFY(!sheet.isVisible());
        QCOMPARE(sheet.result(), int(QDialog::Rejected));
        QVERIFY(model->projects()->workspace().projects.isEmpty());
    }

    void accountPickerFollowsSignIns()
    {
        auto model = modelWithAccounts({});
        model->accounts()->setClient({QStringLiteral("c.apps"), QStringLiteral("s")});
        AddProjectSheet sheet(model->projects(), model->accounts());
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
        model->accounts()->signIn();
        QTRY_COMPARE(sheet.accountPicker()->count(), 2);
        QCOMPARE(sheet.accountPicker()->currentText(), first);
    }

    void failedSignInShowsTheError()
    {
        auto model = modelWithAccounts({});
        model->accounts()->setClient({QStringLiteral("c.apps"), QStringLiteral("s")});
        AddProjectSheet sheet(model->projects(), model->accounts());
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
        AddProjectSheet sheet(model->projects(), model->accounts());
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
        AddProjectSheet sheet(model->projects(), model->accounts());
        sheet.show();
        sheet.findChild<QPushButton *>(QStringLiteral("tryDemo"))->click();
        QCOMPARE(model->projects()->workspace().projects.size(), 1);
        QVERIFY(model->projects()->workspace().projects.constFirst().isDemo());
        QCOMPARE(sheet.result(), int(QDialog::Accepted));
    }

    // Adding the demo is offered only while it is not added: on the welcome screen, in the
    // sign-in offer and beside the project form; removing it offers it again.
    void demoOfferedOnlyWhileNotAdded_data()
    {
        QTest::addColumn<QStringList>("accounts");
        QTest::addColumn<QString>("offer"); // the sheet's part that offers the demo
        QTest::newRow("signed out") << QStringList{} << "demoOffer";
        QTest::newRow("signed in") << QStringList{first} << "useDemo";
    }

    void demoOfferedOnlyWhileNotAdded()
    {
        QFETCH(QStringList, accounts);
        QFETCH(QString, offer);
        auto model = modelWithAccounts(accounts);
        AddProjectSheet sheet(model->projects(), model->accounts());
        WelcomeView welcome(model->projects());
        sheet.show();
        welcome.show();
        auto *sheetOffer = sheet.findChild<QWidget *>(offer);
        auto *welcomeOffer = welcome.findChild<QPushButton *>(QStringLiteral("tryDemoButton"));
        QVERIFY(sheetOffer && welcomeOffer);
        QVERIFY(sheetOffer->isVisible() && welcomeOffer->isVisible());
        const int offeringHeight = sheet.height();
        model->projects()->addDemoProject();
        QVERIFY(!sheetOffer->isVisible());
        QVERIFY(!welcomeOffer->isVisible());
        // The sheet fits what it shows: the offer's room goes with it.
        QVERIFY(accounts.isEmpty() ? sheet.height() < offeringHeight : sheet.height() == offeringHeight);
        model->projects()->removeProject(DemoSource::projectID);
        QVERIFY(sheetOffer->isVisible() && welcomeOffer->isVisible());
        // Another project leaves the offer as it is.
        model->projects()->addProject(QStringLiteral("shop-prod"), first);
        QVERIFY(sheetOffer->isVisible() && welcomeOffer->isVisible());
    }

    void settingsRowsAndClient()
    {
        auto model = modelWithAccounts({first, second});
        SettingsView settings(model->accounts(), nullptr);
        QCOMPARE(settings.findChildren<QWidget *>(QStringLiteral("accountRow")).size(), 2);
        QVERIFY(!settings.signInButton()->isEnabled());
        settings.show();
        QVERIFY(QTest::qWaitForWindowExposed(&settings));
        // As wide as ever, and only as tall as what it holds.
        QCOMPARE(settings.width(), 500);
        const auto *content = settings.findChild<QScrollArea *>()->widget();
        const int needed = content->heightForWidth(content->width());
        QVERIFY2(settings.height() <= needed + 4 && settings.height() >= needed,
            qPrintable(QStringLiteral("%1 for %2").arg(settings.height()).arg(needed)));
        lookAt(&settings, QStringLiteral("settings"));
        // A disabled button says why.
        QCOMPARE(settings.findChild<QLabel *>(QStringLiteral("signInError"))->text(),
            QStringLiteral("Enter the client ID and secret below to sign in."));
        QCOMPARE(
            settings.signInButton()->toolTip(), QStringLiteral("Enter the client ID and secret below to sign in."));
        QSignalSpy clientChanges(model->accounts(), &AccountsModel::clientChanged);
        QTest::keyClicks(settings.clientIDField(), QStringLiteral("123.apps"));
        QVERIFY(!settings.signInButton()->isEnabled());
        QTest::keyClicks(settings.clientSecretField(), QStringLiteral("s3cret"));
        QVERIFY(settings.signInButton()->isEnabled()); // follows the fields as they are typed
        QCOMPARE(settings.clientSecretField()->echoMode(), QLineEdit::Password);
        // Nothing is saved keystroke by keystroke; Return saves the client once.
        QCOMPARE(clientChanges.size(), 0);
        QVERIFY(!f->settings()->contains("oauthClientID"));
        QTest::keyClick(settings.clientSecretField(), Qt::Key_Return);
        QCOMPARE(model->accounts()->client(), (OAuthClient{"123.apps", "s3cret"}));
        QCOMPARE(clientChanges.size(), 1);
        QCOMPARE(f->settings()->value("oauthClientID").toString(), QStringLiteral("123.apps"));
        // Typing and closing the window keeps what was typed.
        QTest::keyClick(settings.clientIDField(), Qt::Key_4);
        settings.hide();
        QCOMPARE(model->accounts()->client().id, QStringLiteral("123.apps4"));
        settings.clientIDField()->setText(QStringLiteral("123.apps"));
        settings.clientIDField()->setModified(true);
        settings.show();
        settings.hide();
        QCOMPARE(model->accounts()->client().id, QStringLiteral("123.apps"));
        settings.show();
        // The secret lives in the keychain, never in the settings file, and comes back on reopening.
        QTRY_COMPARE(awaitTask(f->keychain.read(AccountsModel::clientSecretAccount)), std::optional<QString>("s3cret"));
        QVERIFY(!f->folder.read(QStringLiteral("settings.ini")).contains("s3cret"));
        auto reopened = f->makeModel();
        QSignalSpy loaded(reopened->accounts(), &AccountsModel::clientLoaded);
        QVERIFY(loaded.wait(10000));
        SettingsView again(reopened->accounts(), nullptr);
        QCOMPARE(again.clientSecretField()->text(), QStringLiteral("s3cret"));

        settings.findChildren<QPushButton *>(QStringLiteral("signOut")).constFirst()->click();
        QCOMPARE(model->accounts()->accounts(), QStringList{second});
        QTRY_COMPARE(settings.findChildren<QWidget *>(QStringLiteral("accountRow")).size(), 1);
    }

    void bundledClientHidesTheClientSection()
    {
        auto env = f->environment();
        env.bundledClientID = QStringLiteral("bundled.apps");
        AppModel model(env);
        SettingsView settings(model.accounts(), nullptr);
        QVERIFY(!settings.findChild<QWidget *>(QStringLiteral("clientSection")));
        auto plain = f->makeModel();
        SettingsView other(plain->accounts(), nullptr);
        QVERIFY(other.findChild<QWidget *>(QStringLiteral("clientSection")));
        QVERIFY(other.findChild<QLabel *>(QStringLiteral("noAccounts")));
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
        auto model = f->makeModel();
        QNetworkAccessManager network;
        Updater updater(&network, QStringLiteral("1.0"), feed, f->settings().get());
        SettingsView settings(model->accounts(), &updater);
        bool checkButton = false;
        for (auto *button : settings.findChildren<QPushButton *>())
            checkButton = checkButton || button->text() == u"Check for Updates…";
        QCOMPARE(checkButton, offered);
        MainWindow window(model.get(), &updater);
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        QCOMPARE(window.findChild<QAction *>(QStringLiteral("checkForUpdates")) != nullptr, offered);
    }
};

QTEST_MAIN(TestSheets)
#include "tst_sheets.moc"
