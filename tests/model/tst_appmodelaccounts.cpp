#include "ModelFixture.h"

#include <QSignalSpy>
#include <QTest>

using namespace nbr;
using namespace nbr::test;

namespace {
const QString account = QStringLiteral("ops@example.com");

} // namespace

class TestAppModelAccounts : public QObject
{
    Q_OBJECT

    std::unique_ptr<ModelFixture> f;

    std::unique_ptr<AppModel> loadedModel(AppModel::Environment env)
    {
        auto model = std::make_unique<AppModel>(std::move(env));
        QSignalSpy loaded(model->accounts(), &AccountsModel::clientLoaded);
        if (!loaded.wait(10000))
            qWarning("the client secret never loaded");
        return model;
    }

private Q_SLOTS:
    void init() { f = std::make_unique<ModelFixture>(); }
    void cleanup() { f.reset(); }

    void clientLoading_data()
    {
        QTest::addColumn<QVariant>("storedID");
        QTest::addColumn<QVariant>("bundledID");
        QTest::addColumn<QString>("expectedID");
        QTest::newRow("bundle only") << QVariant() << QVariant("bundled.apps") << "bundled.apps";
        QTest::newRow("stored wins") << QVariant("typed.apps") << QVariant("bundled.apps") << "typed.apps";
        QTest::newRow("stored empty falls back") << QVariant("") << QVariant("bundled.apps") << "bundled.apps";
        QTest::newRow("bundled empty is still taken") << QVariant() << QVariant("") << "";
        QTest::newRow("nothing anywhere") << QVariant() << QVariant() << "";
    }

    void clientLoading()
    {
        QFETCH(QVariant, storedID);
        QFETCH(QVariant, bundledID);
        QFETCH(QString, expectedID);
        if (storedID.isValid())
            f->settings()->setValue("oauthClientID", storedID);
        auto env = f->environment();
        if (bundledID.isValid())
            env.bundledClientID = bundledID.toString();
        env.bundledClientSecret = QStringLiteral("bundled-secret");
        const auto model = loadedModel(env);
        QCOMPARE(model->accounts()->client().id, expectedID);
        QCOMPARE(model->accounts()->client().secret, QStringLiteral("bundled-secret"));
        // Loading writes nothing.
        QCOMPARE(f->settings()->value("oauthClientID"), storedID);
        QCOMPARE(awaitTask(f->keychain.read(AccountsModel::clientSecretAccount)), std::nullopt);
    }

    void secretMovesIntoTheKeychain()
    {
        f->settings()->setValue("oauthClientID", "typed.apps");
        f->settings()->setValue("oauthClientSecret", "legacy-secret");
        const auto model = loadedModel(f->environment());
        QCOMPARE(model->accounts()->client(), (OAuthClient{"typed.apps", "legacy-secret"}));
        QCOMPARE(
            awaitTask(f->keychain.read(AccountsModel::clientSecretAccount)), std::optional<QString>("legacy-secret"));
        QVERIFY(!f->settings()->contains("oauthClientSecret"));
    }

    void keychainSecretWinsOverTheLegacyOne()
    {
        awaitTask(f->keychain.set(QStringLiteral("keychain-secret"), AccountsModel::clientSecretAccount));
        f->settings()->setValue("oauthClientSecret", "stale-secret");
        const auto model = loadedModel(f->environment());
        QCOMPARE(model->accounts()->client().secret, QStringLiteral("keychain-secret"));
        QVERIFY(!f->settings()->contains("oauthClientSecret"));
    }

    void editingTheClientPersistsIt()
    {
        const auto model = loadedModel(f->environment());
        QSignalSpy changed(model->accounts(), &AccountsModel::clientChanged);
        model->accounts()->setClient({QStringLiteral("new.apps"), QStringLiteral("new-secret")});
        model->accounts()->setClient({QStringLiteral("new.apps"), QStringLiteral("new-secret")});
        QCOMPARE(changed.size(), 1);
        QCOMPARE(f->settings()->value("oauthClientID").toString(), QStringLiteral("new.apps"));
        QTRY_COMPARE(
            awaitTask(f->keychain.read(AccountsModel::clientSecretAccount)), std::optional<QString>("new-secret"));
        QVERIFY(!f->settings()->contains("oauthClientSecret"));
        // A reopened model reads the same client back.
        const auto again = loadedModel(f->environment());
        QCOMPARE(again->accounts()->client(), (OAuthClient{"new.apps", "new-secret"}));
    }

    void signInAddsTheAccountOnce()
    {
        f->serveSignIn(account);
        const auto model = loadedModel(f->environment());
        model->accounts()->setClient({QStringLiteral("c.apps"), QStringLiteral("s")});
        model->accounts()->setSignInError(QStringLiteral("old failure"));
        model->accounts()->signIn();
        QCOMPARE(model->accounts()->signInError(), std::nullopt); // cleared before the browser opens
        QTRY_COMPARE(model->accounts()->accounts(), QStringList{account});
        QCOMPARE(f->settings()->value("accounts").toStringList(), QStringList{account});
        QSignalSpy accounts(model->accounts(), &AccountsModel::accountsChanged);
        QSignalSpy ended(model->accounts(), &AccountsModel::signInEnded);
        model->accounts()->signIn();
        QTRY_COMPARE(f->openedURLs.size(), 2);
        QVERIFY(ended.wait());
        QCOMPARE(model->accounts()->accounts(), QStringList{account});
        QCOMPARE(accounts.size(), 0);
        QCOMPARE(model->accounts()->signInError(), std::nullopt);
    }

    void failedSignIns_data()
    {
        QTest::addColumn<QString>("consentError");
        QTest::addColumn<QString>("text");
        QTest::newRow("consent denied") << "access_denied"
                                        << "Google did not allow the sign-in: access_denied";
        QTest::newRow("browser never came back") << ""
                                                 << "Sign-in was cancelled.";
    }

    void failedSignIns()
    {
        QFETCH(QString, consentError);
        QFETCH(QString, text);
        f->serveSignIn(account, consentError);
        f->followConsent = !consentError.isEmpty();
        auto env = f->environment();
        f->auth->setRedirectTimeout(std::chrono::milliseconds(200));
        const auto model = loadedModel(env);
        model->accounts()->setClient({QStringLiteral("c.apps"), QStringLiteral("s")});
        model->accounts()->signIn();
        QTRY_COMPARE(model->accounts()->signInError(), text);
        QVERIFY(model->accounts()->accounts().isEmpty());
    }

    void signInWithoutClient()
    {
        const auto model = loadedModel(f->environment());
        model->accounts()->signIn();
        QTRY_COMPARE(model->accounts()->signInError(),
            QStringLiteral("No Google sign-in client is set up. Add one in Settings."));
        QVERIFY(f->openedURLs.isEmpty());
    }

    void signOut()
    {
        f->settings()->setValue("accounts", QStringList{account, "second@example.com"});
        awaitTask(f->keychain.set(QStringLiteral("1//r"), account));
        f->folder.write(QStringLiteral("Nimbrel/workspace.json"),
            R"({"projects":[{"projectID":"shop-prod","account":"ops@example.com"}]})");
        const auto model = loadedModel(f->environment());
        model->accounts()->signOut(account);
        QCOMPARE(model->accounts()->accounts(), QStringList{"second@example.com"});
        QCOMPARE(f->settings()->value("accounts").toStringList(), QStringList{"second@example.com"});
        QTRY_COMPARE(awaitTask(f->keychain.read(account)), std::nullopt);
        QCOMPARE(model->projects()->workspace().projects.constFirst().account, account); // projects stay
        model->projects()->discover(QStringLiteral("shop-prod"));
        QTRY_VERIFY(model->projects()->discovering().isEmpty());
        QCOMPARE(model->projects()->discoveryErrors().value("shop-prod"),
            QStringLiteral("ops@example.com is not signed in. Sign in again in Settings."));

        // An unknown account still rewrites the stored list.
        f->settings()->remove("accounts");
        model->accounts()->signOut(QStringLiteral("nobody@example.com"));
        QCOMPARE(f->settings()->value("accounts").toStringList(), QStringList{"second@example.com"});
    }
};

QTEST_GUILESS_MAIN(TestAppModelAccounts)
#include "tst_appmodelaccounts.moc"
