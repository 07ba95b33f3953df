#include "views/dialogs/SettingsView.h"

#include "BuildConfig.h"
#include "alerts/Notifier.h"
#include "desktop/Appearance.h"
#include "state/AccountsModel.h"
#include "updates/Updater.h"
#include "views/alerts/AlertsDesktop.h"
#include "views/alerts/AlertsTray.h"
#include "views/dialogs/AddProjectSheet.h"
#include "views/style/Theme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

namespace nbr {

SettingsView::SettingsView(
    AccountsModel *accounts, Updater *updater, AppearanceModel *appearance, QWidget *parent, AlertsDesktop *alerts)
    : QDialog(parent)
    , m_accounts(accounts)
{
    setObjectName(QStringLiteral("settings"));
    // The client fields and the sign-in offer depend on the stored client.
    accounts->ensureClientLoaded();
    setWindowTitle(QStringLiteral("Settings"));
    // As tall as what it holds (up to the screen), never a tall window with an empty half.
    setFixedWidth(500);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = m_scroll = new QScrollArea(this);
    scroll->setAccessibleName(QStringLiteral("Settings"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    auto *form = new QVBoxLayout(content);
    form->setContentsMargins(20, 20, 20, 20);
    form->setSpacing(16);

    auto *accountsBox = new QGroupBox(QStringLiteral("Google accounts"), content);
    auto *accountsColumn = new QVBoxLayout(accountsBox);
    m_accountRows = new QVBoxLayout;
    accountsColumn->addLayout(m_accountRows);
    auto *signInRow = new QHBoxLayout;
    m_signIn = new QPushButton(QStringLiteral("Sign in with Google…"), accountsBox);
    m_signIn->setObjectName(QStringLiteral("signIn"));
    m_signIn->setAutoDefault(false);
    m_signInError = new QLabel(accountsBox);
    m_signInError->setObjectName(QStringLiteral("signInError"));
    m_signInError->setWordWrap(true);
    m_signInError->setFont(Theme::caption(this));
    Theme::setTextRole(m_signInError, Theme::TextRole::destructive);
    signInRow->addWidget(m_signIn);
    signInRow->addWidget(m_signInError, 1);
    signInRow->addStretch(0);
    accountsColumn->addLayout(signInRow);
    if (m_accounts->earlyPreview())
        accountsColumn->addWidget(Theme::secondaryLabel(AddProjectSheet::earlyPreviewText, accountsBox, true));
    form->addWidget(accountsBox);
    connect(m_signIn, &QPushButton::clicked, this, [this] {
        commitClient(); // a click by keyboard leaves the field without finishing it
        m_accounts->signIn();
    });

    // A build with its own client never asks for one.
    if (m_accounts->bundledClientID().value_or(QString()).isEmpty()) {
        auto *client = new QGroupBox(QStringLiteral("Google sign-in client"), content);
        client->setObjectName(QStringLiteral("clientSection"));
        auto *clientColumn = new QVBoxLayout(client);
        auto *fields = new QFormLayout;
        m_clientID = new QLineEdit(m_accounts->client().id, client);
        m_clientID->setObjectName(QStringLiteral("clientID"));
        m_clientSecret = new QLineEdit(m_accounts->client().secret, client);
        m_clientSecret->setObjectName(QStringLiteral("clientSecret"));
        m_clientSecret->setEchoMode(QLineEdit::Password);
        fields->addRow(QStringLiteral("Client ID"), m_clientID);
        fields->addRow(QStringLiteral("Client secret"), m_clientSecret);
        m_clientID->setAccessibleName(QStringLiteral("Client ID"));
        m_clientSecret->setAccessibleName(QStringLiteral("Client secret"));
        clientColumn->addLayout(fields);
        clientColumn->addWidget(
            Theme::secondaryLabel(QStringLiteral("Until the app ships with its own, create an OAuth client of "
                                                 "type Desktop app in the Google Cloud console and paste its "
                                                 "ID and secret here."),
                client));
        form->addWidget(client);
        // What is typed is saved (settings and keychain) when the field is left or Return is
        // pressed, not on every keystroke; the sign-in button follows the fields as they are typed.
        for (auto *field : {m_clientID, m_clientSecret}) {
            connect(field, &QLineEdit::editingFinished, this, &SettingsView::commitClient);
            connect(field, &QLineEdit::textEdited, this, &SettingsView::updateSignIn);
        }
        // The secret arrives from the keychain after start-up; show it once it is there, unless
        // the user is typing over it.
        connect(m_accounts, &AccountsModel::clientChanged, this, [this] {
            if (!m_clientID->isModified() && m_clientID->text() != m_accounts->client().id)
                m_clientID->setText(m_accounts->client().id);
            if (!m_clientSecret->isModified() && m_clientSecret->text() != m_accounts->client().secret)
                m_clientSecret->setText(m_accounts->client().secret);
            updateSignIn();
        });
    }

    if (appearance)
        form->addWidget(makeAppearanceSection(appearance));
    if (alerts)
        form->addWidget(makeAlertsSection(alerts));
    // A build without a feed has nothing to check: no updates section at all.
    if (updater && !updater->feedURL().isEmpty())
        form->addWidget(makeUpdatesSection(updater));
    scroll->setWidget(content);
    outer->addWidget(scroll);

    connect(m_accounts, &AccountsModel::accountsChanged, this, &SettingsView::rebuildAccounts);
    connect(m_accounts, &AccountsModel::clientChanged, this, &SettingsView::updateSignIn);
    connect(m_accounts, &AccountsModel::signInErrorChanged, this, &SettingsView::updateSignIn);
    rebuildAccounts();
    updateSignIn();
}

SettingsView *SettingsView::showShared(
    AccountsModel *accounts, Updater *updater, AppearanceModel *appearance, AlertsDesktop *alerts)
{
    static QPointer<SettingsView> shared;
    if (!shared) {
        shared = new SettingsView(accounts, updater, appearance, nullptr, alerts);
        shared->setAttribute(Qt::WA_DeleteOnClose);
    }
    shared->show();
    shared->raise();
    shared->activateWindow();
    return shared;
}

QWidget *SettingsView::makeAppearanceSection(AppearanceModel *appearance)
{
    auto *box = new QGroupBox(QStringLiteral("Appearance"));
    auto *row = new QHBoxLayout(box);
    auto *choice = new QComboBox(box);
    choice->setObjectName(QStringLiteral("appearanceChoice"));
    choice->setAccessibleName(QStringLiteral("Appearance"));
    for (const auto &[value, text] : {std::pair{AppearanceChoice::system, "System"},
             std::pair{AppearanceChoice::light, "Light"}, std::pair{AppearanceChoice::dark, "Dark"}})
        choice->addItem(QString::fromLatin1(text), int(value));
    choice->setCurrentIndex(choice->findData(int(appearance->choice())));
    connect(choice, &QComboBox::activated, appearance,
        [appearance, choice] { appearance->setChoice(AppearanceChoice(choice->currentData().toInt())); });
    connect(appearance, &AppearanceModel::choiceChanged, choice,
        [appearance, choice] { choice->setCurrentIndex(choice->findData(int(appearance->choice()))); });
    row->addWidget(choice);
    row->addWidget(
        Theme::secondaryLabel(QStringLiteral("System follows the desktop's light or dark preference."), box, true), 1);
    return box;
}

QWidget *SettingsView::makeAlertsSection(AlertsDesktop *alerts)
{
    auto *box = new QGroupBox(QStringLiteral("Alerts"));
    box->setObjectName(QStringLiteral("alertsSection"));
    auto *column = new QVBoxLayout(box);
    auto *tray = new QCheckBox(QStringLiteral("Show Nimbrel in the tray"), box);
    tray->setObjectName(QStringLiteral("trayShown"));
    tray->setChecked(alerts->tray()->isWanted());
    connect(tray, &QCheckBox::toggled, alerts->tray(), &AlertsTray::setWanted);
    connect(alerts->tray(), &AlertsTray::wantedChanged, tray, &QCheckBox::setChecked);
    column->addWidget(tray);
    auto *resolved = new QCheckBox(QStringLiteral("Notify when an alert is resolved"), box);
    resolved->setObjectName(QStringLiteral("notifyResolved"));
    auto *notifier = alerts->notifier();
    resolved->setChecked(notifier->tellsResolved());
    connect(resolved, &QCheckBox::toggled, notifier, [notifier](bool on) { notifier->setTellsResolved(on); });
    column->addWidget(resolved);
    column->addWidget(Theme::secondaryLabel(
        QStringLiteral("The tray shows the number of open alerts while a project is added."), box, true));
    return box;
}

QWidget *SettingsView::makeUpdatesSection(Updater *updater)
{
    auto *section = new QGroupBox(QStringLiteral("Updates"), this);
    section->setObjectName(QStringLiteral("updatesSection"));
    auto *column = new QVBoxLayout(section);
    auto *automatic = new QCheckBox(QStringLiteral("Check for updates automatically"), section);
    automatic->setObjectName(QStringLiteral("automaticChecks"));
    automatic->setChecked(updater->automaticChecks());
    connect(automatic, &QCheckBox::toggled, updater, &Updater::setAutomaticChecks);
    column->addWidget(automatic);
    auto *row = new QHBoxLayout;
    auto *version = Theme::secondaryLabel(QStringLiteral("Version ") + QString::fromLatin1(BuildConfig::version)
            + QStringLiteral(" (") + QString::fromLatin1(BuildConfig::buildNumber) + u')',
        section);
    version->setObjectName(QStringLiteral("version"));
    auto *check = new QPushButton(QStringLiteral("Check for Updates…"), section);
    check->setObjectName(QStringLiteral("checkForUpdates"));
    check->setAutoDefault(false);
    check->setEnabled(updater->canCheck());
    connect(updater, &Updater::canCheckChanged, check, &QPushButton::setEnabled);
    connect(check, &QPushButton::clicked, this, [this, updater] { checkForUpdatesInteractively(updater, this); });
    row->addWidget(version, 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(check, 0, Qt::AlignVCenter);
    column->addLayout(row);
    return section;
}

void SettingsView::fitHeight()
{
    // As tall as what it holds, so no part of the window stands empty; a screen too short for it
    // scrolls.
    auto *content = m_scroll->widget();
    if (!content)
        return;
    // Measured with the style's fonts and margins, which come with polishing.
    content->ensurePolished();
    // Wrapped notes are as tall as the width makes them.
    const int width = this->width() - 2 * m_scroll->frameWidth();
    const int needed = content->hasHeightForWidth() ? content->heightForWidth(width) : content->sizeHint().height();
    const int wanted = needed + 2 * m_scroll->frameWidth();
    const auto *screen = this->screen();
    const int room = screen ? screen->availableGeometry().height() * 9 / 10 : wanted;
    // Off when all of it fits: a scroll bar left from a shorter moment would narrow the content,
    // make its notes wrap taller, and keep itself needed.
    m_scroll->setVerticalScrollBarPolicy(wanted <= room ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    setFixedHeight(std::min(wanted, room));
}

void SettingsView::rebuildAccounts()
{
    while (auto *item = m_accountRows->takeAt(0)) {
        if (auto *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    if (m_accounts->accounts().isEmpty()) {
        auto *none = Theme::secondaryLabel(QStringLiteral("No accounts signed in."), this);
        none->setObjectName(QStringLiteral("noAccounts"));
        m_accountRows->addWidget(none);
        return;
    }
    for (const auto &account : m_accounts->accounts()) {
        auto *row = new QWidget(this);
        row->setObjectName(QStringLiteral("accountRow"));
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new QLabel(account, row));
        layout->addStretch(1);
        auto *signOut = new QPushButton(QStringLiteral("Sign out"), row);
        signOut->setObjectName(QStringLiteral("signOut"));
        signOut->setAutoDefault(false);
        connect(signOut, &QPushButton::clicked, m_accounts,
            [accounts = m_accounts, account] { accounts->signOut(account); });
        layout->addWidget(signOut);
        m_accountRows->addWidget(row);
    }
    fitHeight();
}

void SettingsView::commitClient()
{
    if (!m_clientID)
        return;
    m_clientID->setModified(false);
    m_clientSecret->setModified(false);
    const OAuthClient typed{m_clientID->text(), m_clientSecret->text()};
    if (typed != m_accounts->client())
        m_accounts->setClient(typed);
}

void SettingsView::showEvent(QShowEvent *event)
{
    // Fonts and the style are final once shown: measure again.
    fitHeight();
    QDialog::showEvent(event);
}

void SettingsView::hideEvent(QHideEvent *event)
{
    // Closing the window keeps what was typed, as leaving the field would.
    commitClient();
    QDialog::hideEvent(event);
}

void SettingsView::updateSignIn()
{
    const bool complete = m_clientID ? OAuthClient{m_clientID->text(), m_clientSecret->text()}.isComplete()
                                     : m_accounts->client().isComplete();
    m_signIn->setEnabled(complete);
    // A disabled button says why, beside it and to a screen reader.
    const QString why = complete ? QString()
        : m_clientID             ? QStringLiteral("Enter the client ID and secret below to sign in.")
                                 : QStringLiteral("This build's sign-in client is incomplete.");
    m_signIn->setToolTip(why);
    m_signIn->setAccessibleDescription(why);
    const auto error = m_accounts->signInError();
    m_signInError->setText(error.value_or(why));
    Theme::setTextRole(m_signInError, error ? Theme::TextRole::destructive : Theme::TextRole::secondary);
    m_signInError->setVisible(error.has_value() || !complete);
}

void checkForUpdatesInteractively(Updater *updater, QWidget *parent, bool quietly)
{
    [](QPointer<Updater> checker, QPointer<QWidget> owner, bool silent) -> QCoro::Task<void> {
        if (!checker)
            co_return;
        const Updater::Result result = co_await checker->check();
        if (!owner || (silent && result.kind != Updater::Result::Kind::available))
            co_return;
        QMessageBox box(owner);
        box.setWindowTitle(QStringLiteral("Software Update"));
        box.setText(result.message);
        QPushButton *download = nullptr;
        if (result.kind == Updater::Result::Kind::available && result.downloadPage.isValid())
            download = box.addButton(QStringLiteral("Download…"), QMessageBox::AcceptRole);
        box.addButton(QMessageBox::Ok);
        box.exec();
        if (download && box.clickedButton() == download)
            QDesktopServices::openUrl(result.downloadPage);
    }(updater, parent, quietly);
}

} // namespace nbr
