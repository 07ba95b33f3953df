#include "state/AccountsModel.h"

#include "Logging.h"

#include <QCoroSignal>
#include <QTimer>

namespace nbr {

const QString AccountsModel::clientSecretAccount = QStringLiteral("oauthClientSecret");

namespace {
const QString clientIDKey = QStringLiteral("oauthClientID");
const QString accountsKey = QStringLiteral("accounts");
const QString legacySecretKey = QStringLiteral("oauthClientSecret");
} // namespace

AccountsModel::AccountsModel(Setup setup, QObject *parent)
    : QObject(parent)
    , m_setup(std::move(setup))
{
    loadClient();
}

void AccountsModel::loadClient()
{
    const auto &settings = m_setup.settings;
    const auto storedID = settings ? settings->value(clientIDKey).toString() : QString();
    m_client.id = !storedID.isEmpty() ? storedID : m_setup.bundledClientID.value_or(QString());
    // Until the keychain answers, the bundled secret stands in.
    m_client.secret = m_setup.bundledClientSecret.value_or(QString());
    m_accounts = settings ? settings->value(accountsKey).toStringList() : QStringList();
    if (m_setup.loadClientAtCreation)
        ensureClientLoaded();
}

void AccountsModel::ensureClientLoaded()
{
    if (m_clientLoad != ClientLoad::notStarted)
        return;
    m_clientLoad = ClientLoad::running;
    loadClientSecret();
}

// The keychain answers asynchronously (it may even ask the user to unlock it), so the secret
// arrives after creation instead of holding up the first window. What needs it waits for
// clientLoaded(); nothing else does.
QCoro::Task<void> AccountsModel::loadClientSecret()
{
    QPointer<AccountsModel> self(this);
    const Keychain keychain = m_setup.keychain;
    const auto settings = m_setup.settings;
    const auto bundledSecret = m_setup.bundledClientSecret;
    const int assignmentsBefore = m_clientAssignments;
    const bool writes = m_setup.writes;
    // What an older version left in the settings stands in for a run that may not move it.
    std::optional<QString> legacySecret;
    try {
        // Older versions kept the secret in the settings file: move it into the keychain once,
        // and drop it from the settings only when the keychain holds a secret.
        if (settings && settings->contains(legacySecretKey) && !writes) {
            legacySecret = settings->value(legacySecretKey).toString();
        } else if (settings && settings->contains(legacySecretKey)) {
            const QString settingsSecret = settings->value(legacySecretKey).toString();
            if (!settingsSecret.isEmpty()) {
                const auto existing = co_await keychain.read(clientSecretAccount);
                if (!existing || existing->isEmpty())
                    co_await keychain.set(settingsSecret, clientSecretAccount);
            }
            const auto held = co_await keychain.read(clientSecretAccount);
            if ((held && !held->isEmpty()) || settingsSecret.isEmpty())
                settings->remove(legacySecretKey);
        }
    } catch (const Error &error) {
        qCWarning(lcAuth).noquote() << "Could not move the client secret into the keychain:" << error.description();
    }
    std::optional<QString> stored;
    std::optional<QString> failure;
    try {
        stored = co_await keychain.read(clientSecretAccount);
    } catch (const Error &error) {
        failure = error.description();
        qCWarning(lcAuth).noquote() << error.description();
    }
    if (!self)
        co_return;
    // A client the user assigned meanwhile is newer than what was stored.
    if (m_clientAssignments == assignmentsBefore) {
        const QString secret = stored && !stored->isEmpty() ? *stored
            : legacySecret && !legacySecret->isEmpty()      ? *legacySecret
                                                            : bundledSecret.value_or(QString());
        if (secret.isEmpty())
            m_clientFailure = failure;
        if (secret != m_client.secret) {
            m_client.secret = secret;
            Q_EMIT clientChanged();
        }
    }
    m_clientLoad = ClientLoad::done;
    Q_EMIT clientLoaded();
}

QCoro::Task<OAuthClient> AccountsModel::loadedClient(QPointer<AccountsModel> model)
{
    if (model && !model->isClientLoaded()) {
        model->ensureClientLoaded();
        co_await qCoro(model.data(), &AccountsModel::clientLoaded);
    }
    if (!model)
        throw Error(QStringLiteral("The app is shutting down."));
    if (model->m_clientFailure)
        throw Error(*model->m_clientFailure);
    // A copy: QCoro's co_return moves from a non-const lvalue, which would empty the model's client.
    co_return OAuthClient(model->m_client);
}

void AccountsModel::setClient(OAuthClient client)
{
    ++m_clientAssignments;
    m_clientFailure.reset();
    const bool changed = client != m_client;
    m_client = std::move(client);
    saveClient();
    if (changed)
        Q_EMIT clientChanged();
}

void AccountsModel::saveClient()
{
    if (!m_setup.writes)
        return;
    if (m_setup.settings)
        m_setup.settings->setValue(clientIDKey, m_client.id);
    [](Keychain keychain, QString secret) -> QCoro::Task<void> {
        try {
            co_await keychain.set(secret, AccountsModel::clientSecretAccount);
        } catch (const Error &error) {
            qCWarning(lcAuth).noquote() << "Could not store the client secret:" << error.description();
        }
    }(m_setup.keychain, m_client.secret);
}

void AccountsModel::setAccounts(QStringList accounts)
{
    const bool changed = accounts != m_accounts;
    m_accounts = std::move(accounts);
    if (m_setup.writes && m_setup.settings)
        m_setup.settings->setValue(accountsKey, m_accounts);
    if (changed)
        Q_EMIT accountsChanged();
}

void AccountsModel::setSignInError(std::optional<QString> error)
{
    if (error == m_signInError)
        return;
    m_signInError = std::move(error);
    Q_EMIT signInErrorChanged();
}

void AccountsModel::signIn()
{
    setSignInError(std::nullopt);
    // A sign-in started while the keychain is still answering uses the stored client, not the stand-in.
    runSignIn(m_client, isClientPending());
}

void AccountsModel::openInBrowser(const QUrl &url)
{
    // Opening may take a moment; sign-in goes on waiting for the redirect meanwhile.
    QTimer::singleShot(0, this, [this, url] {
        if (m_setup.openURL)
            m_setup.openURL(url);
    });
}

QCoro::Task<void> AccountsModel::runSignIn(OAuthClient client, bool waitForClient)
{
    QPointer<AccountsModel> self(this);
    const auto auth = m_setup.auth;
    std::optional<QString> account;
    QString failure;
    if (waitForClient) {
        try {
            client = co_await loadedClient(self);
        } catch (const Error &error) {
            if (self) {
                setSignInError(error.description());
                Q_EMIT signInEnded();
            }
            co_return;
        }
    }
    // A named opener: GCC 12 destroys a lambda temporary inside a co_await expression twice.
    const std::function<void(const QUrl &)> opener = [self](const QUrl &url) {
        if (self)
            self->openInBrowser(url);
    };
    try {
        account = co_await auth->signIn(client, opener);
    } catch (const std::exception &error) {
        failure = describeError(error);
    }
    if (!self)
        co_return;
    if (!account) {
        setSignInError(failure);
        Q_EMIT signInEnded();
        co_return;
    }
    if (!m_accounts.contains(*account))
        setAccounts(m_accounts + QStringList{*account});
    Q_EMIT signInEnded();
}

void AccountsModel::signOut(const QString &account)
{
    QStringList remaining = m_accounts;
    remaining.removeAll(account);
    setAccounts(remaining); // written also when nothing was removed
    [](std::shared_ptr<GoogleAuth> auth, QString leaving) -> QCoro::Task<void> { co_await auth->signOut(leaving); }(
                                                              m_setup.auth, account);
}

GoogleMonitoringSource::TokenProvider AccountsModel::tokenProvider(const QString &account)
{
    if (m_setup.credentials)
        return [credentials = m_setup.credentials] { return credentials->accessToken(); };
    if (!isClientPending()) {
        return [auth = m_setup.auth, account, client = m_client] { return auth->accessToken(account, client); };
    }
    ensureClientLoaded();
    return [model = QPointer<AccountsModel>(this), auth = m_setup.auth, account] {
        return accessTokenWithStoredClient(model, auth, account);
    };
}

QCoro::Task<QString> AccountsModel::accessTokenWithStoredClient(
    QPointer<AccountsModel> model, std::shared_ptr<GoogleAuth> auth, QString account)
{
    const OAuthClient client = co_await loadedClient(model);
    co_return co_await auth->accessToken(account, client);
}

} // namespace nbr
