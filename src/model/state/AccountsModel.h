#pragma once

#include "auth/FileCredentials.h"
#include "auth/GoogleAuth.h"
#include "auth/OAuthClient.h"
#include "sources/GoogleMonitoringSource.h"

#include <QObject>
#include <QPointer>
#include <QSettings>

#include <functional>
#include <memory>

namespace nbr {

// The Google sign-in client (its ID in the settings, its secret in the keychain), the signed-in
// accounts and signing in and out. Hands every read of a project its account's token provider.
class AccountsModel : public QObject
{
    Q_OBJECT
public:
    struct Setup {
        // Null: no client ID or account is read or kept.
        std::shared_ptr<QSettings> settings;
        // The keychain of refresh tokens and the client secret.
        Keychain keychain;
        std::shared_ptr<GoogleAuth> auth;
        // Opens a page in the desktop's browser; handed in by whoever has a desktop.
        std::function<void(const QUrl &)> openURL;
        std::optional<QString> bundledClientID;
        std::optional<QString> bundledClientSecret;
        bool earlyPreview = false;
        // Read the client secret from the keychain at creation. Off for the demo-only mode, which
        // then touches the keychain only if something asks for the client.
        bool loadClientAtCreation = true;
        // Off for a run beside the window (a report): the settings and the keychain are read,
        // never written, and an older version's secret is not moved.
        bool writes = true;
        // Credentials from a file that every account's reads use instead of its sign-in.
        std::shared_ptr<FileCredentials> credentials;
    };

    static const QString clientSecretAccount; // "oauthClientSecret"

    explicit AccountsModel(Setup setup, QObject *parent = nullptr);

    // Until isClientLoaded() the secret may still be on its way from the keychain (the bundled
    // one stands in); what needs the real client awaits loadedClient().
    const OAuthClient &client() const { return m_client; }
    bool isClientLoaded() const { return m_clientLoad == ClientLoad::done; }
    // Whether the client in hand is only a stand-in: the keychain has not answered yet, or could
    // not be read. What needs the client then awaits loadedClient().
    bool isClientPending() const { return !isClientLoaded() || m_clientFailure.has_value(); }
    // Starts reading the stored client secret unless that has begun already.
    void ensureClientLoaded();
    // The client once the keychain has answered. Throws the keychain's failure when the secret
    // could not be read and nothing else supplies one.
    static QCoro::Task<OAuthClient> loadedClient(QPointer<AccountsModel> model);
    void setClient(OAuthClient client);
    void saveClient();
    const QStringList &accounts() const { return m_accounts; }
    const std::optional<QString> &signInError() const { return m_signInError; }
    void setSignInError(std::optional<QString> error);
    void signIn();
    void signOut(const QString &account);
    // Opens a page in the desktop's browser, on the next turn of the event loop.
    void openInBrowser(const QUrl &url);
    std::optional<QString> bundledClientID() const { return m_setup.bundledClientID; }
    std::optional<QString> bundledClientSecret() const { return m_setup.bundledClientSecret; }
    bool earlyPreview() const { return m_setup.earlyPreview; }
    GoogleAuth &auth() const { return *m_setup.auth; }

    // Access tokens of `account` for a project's reads, through the client as it is now (a later
    // change of the client reaches only providers made later), or, while the keychain has not
    // answered yet, through the stored client once it has; with credentials from a file, theirs.
    GoogleMonitoringSource::TokenProvider tokenProvider(const QString &account);

Q_SIGNALS:
    void clientChanged();
    void accountsChanged();
    void signInErrorChanged();
    // The client secret has been read from the keychain (it arrives after creation).
    void clientLoaded();
    // A sign-in is over, with an account or an error.
    void signInEnded();

private:
    void loadClient();
    QCoro::Task<void> loadClientSecret();
    void setAccounts(QStringList accounts);
    QCoro::Task<void> runSignIn(OAuthClient client, bool waitForClient);
    static QCoro::Task<QString> accessTokenWithStoredClient(
        QPointer<AccountsModel> model, std::shared_ptr<GoogleAuth> auth, QString account);

    Setup m_setup;
    OAuthClient m_client;
    QStringList m_accounts;
    std::optional<QString> m_signInError;
    int m_clientAssignments = 0;
    enum class ClientLoad { notStarted, running, done };
    ClientLoad m_clientLoad = ClientLoad::notStarted;
    // Why the stored secret could not be read, when that left the client without one.
    std::optional<QString> m_clientFailure;
};

} // namespace nbr
