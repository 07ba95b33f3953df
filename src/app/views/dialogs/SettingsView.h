#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace nbr {

class AccountsModel;
class AlertsDesktop;
class AppearanceModel;
class Updater;

// The settings window: signed-in Google accounts, the sign-in client (only when the build carries
// none of its own), the appearance (when the app is given one to follow), the tray and the
// notifications of alerts (when the app shows them) and software updates.
// Edits are stored at once.
class SettingsView : public QDialog
{
    Q_OBJECT
public:
    SettingsView(AccountsModel *accounts, Updater *updater, AppearanceModel *appearance = nullptr,
        QWidget *parent = nullptr, AlertsDesktop *alerts = nullptr);

    // The one settings window of the app, created on first use and raised after that.
    static SettingsView *showShared(
        AccountsModel *accounts, Updater *updater, AppearanceModel *appearance, AlertsDesktop *alerts = nullptr);

    QPushButton *signInButton() const { return m_signIn; }
    QLineEdit *clientIDField() const { return m_clientID; }
    QLineEdit *clientSecretField() const { return m_clientSecret; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void rebuildAccounts();
    void fitHeight();
    void updateSignIn();
    // Saves the typed client when it differs from the model's.
    void commitClient();
    QWidget *makeUpdatesSection(Updater *updater);
    QWidget *makeAppearanceSection(AppearanceModel *appearance);
    QWidget *makeAlertsSection(AlertsDesktop *alerts);

    AccountsModel *m_accounts;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_accountRows;
    QPushButton *m_signIn;
    QLabel *m_signInError;
    QLineEdit *m_clientID = nullptr;
    QLineEdit *m_clientSecret = nullptr;
};

// Runs an update check and tells the user the outcome; offers the download page when newer.
// Quietly, only a newer version is mentioned (the automatic check at start-up).
void checkForUpdatesInteractively(Updater *updater, QWidget *parent, bool quietly = false);

} // namespace nbr
