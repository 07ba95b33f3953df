#include "views/dialogs/AddProjectSheet.h"

#include "state/AccountsModel.h"
#include "state/ProjectsModel.h"
#include "values/ProjectID.h"
#include "views/style/Theme.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace nbr {

const QString AddProjectSheet::earlyPreviewText = QStringLiteral(
    "Early preview: signing in with Google is invite-only until Google finishes reviewing the app. The demo "
    "project works for everyone.");

namespace {

QLabel *errorLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QStringLiteral("signInError"));
    label->setWordWrap(true);
    label->setFont(Theme::caption(parent));
    Theme::setTextRole(label, Theme::TextRole::destructive);
    return label;
}
} // namespace

AddProjectSheet::AddProjectSheet(ProjectsModel *projects, AccountsModel *accounts, QWidget *parent)
    : QDialog(parent)
    , m_projects(projects)
    , m_accounts(accounts)
{
    setObjectName(QStringLiteral("addProjectSheet"));
    // The client fields and the sign-in offer depend on the stored client.
    accounts->ensureClientLoaded();
    setWindowTitle(QStringLiteral("Add a Google Cloud project"));
    setWindowModality(Qt::WindowModal);
    setFixedWidth(sheetWidth);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);
    auto *title = new QLabel(QStringLiteral("Add a Google Cloud project"), this);
    title->setFont(Theme::headline(this));
    column->addWidget(title);
    // Both layouts live in the column; the hidden one takes no room, so the sheet fits the shown one.
    m_form = makeProjectForm();
    m_offer = makeSignInOffer();
    column->addWidget(m_form);
    column->addWidget(m_offer);

    connect(accounts, &AccountsModel::accountsChanged, this, &AddProjectSheet::accountsChanged);
    connect(accounts, &AccountsModel::signInErrorChanged, this, &AddProjectSheet::updateForm);
    // The demo is offered only while it is not added.
    connect(projects, &ProjectsModel::workspaceChanged, this, &AddProjectSheet::updateForm);
    accountsChanged();
}

QWidget *AddProjectSheet::makeProjectForm()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("projectForm"));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight);
    m_projectID = new QLineEdit(page);
    m_projectID->setObjectName(QStringLiteral("projectID"));
    m_projectID->setPlaceholderText(QStringLiteral("my-project-123"));
    m_account = new QComboBox(page);
    m_account->setObjectName(QStringLiteral("account"));
    form->addRow(QStringLiteral("Project ID"), m_projectID);
    form->addRow(QStringLiteral("Google account"), m_account);
    m_projectID->setAccessibleName(QStringLiteral("Project ID"));
    m_account->setAccessibleName(QStringLiteral("Google account"));
    column->addLayout(form);
    m_hint = Theme::secondaryLabel(
        QStringLiteral("A project ID is 6 to 30 lowercase letters, digits and hyphens, starting with "
                       "a letter, like my-project-123."),
        page, true);
    m_hint->setObjectName(QStringLiteral("hint"));
    column->addWidget(m_hint);

    auto *row = new QHBoxLayout;
    auto *demo = new QPushButton(QStringLiteral("Use demo data instead"), page);
    demo->setObjectName(QStringLiteral("useDemo"));
    m_useDemo = demo;
    demo->setFlat(true);
    demo->setCursor(Qt::PointingHandCursor);
    QPalette linkPalette = demo->palette();
    linkPalette.setColor(QPalette::ButtonText, Theme::systemBlue());
    demo->setPalette(linkPalette);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), page);
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setAutoDefault(false);
    m_add = new QPushButton(QStringLiteral("Add"), page);
    m_add->setObjectName(QStringLiteral("add"));
    m_add->setDefault(true);
    demo->setAutoDefault(false);
    row->addWidget(demo);
    row->addStretch(1);
    row->addWidget(cancel);
    row->addWidget(m_add);
    column->addLayout(row);

    connect(m_projectID, &QLineEdit::textChanged, this, &AddProjectSheet::updateForm);
    connect(m_account, &QComboBox::currentIndexChanged, this, &AddProjectSheet::updateForm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(demo, &QPushButton::clicked, this, [this] {
        m_projects->addDemoProject();
        accept();
    });
    connect(m_add, &QPushButton::clicked, this, [this] {
        if (!m_add->isEnabled())
            return;
        m_projects->addProject(m_projectID->text(), m_account->currentText());
        accept();
    });
    return page;
}

QWidget *AddProjectSheet::makeSignInOffer()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("signInOffer"));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    column->addWidget(
        Theme::secondaryLabel(QStringLiteral("Sign in with a Google account that can read the project's "
                                             "monitoring data. The app only asks for read access and cannot "
                                             "change anything in the project."),
            page));
    auto *row = new QHBoxLayout;
    auto *signIn = new QPushButton(QStringLiteral("Sign in with Google…"), page);
    signIn->setObjectName(QStringLiteral("signIn"));
    signIn->setAutoDefault(false);
    m_signInError = errorLabel(page);
    row->addWidget(signIn);
    row->addWidget(m_signInError, 1);
    row->addStretch(0);
    column->addLayout(row);
    if (m_accounts->earlyPreview()) {
        auto *preview = Theme::secondaryLabel(earlyPreviewText, page, true);
        preview->setObjectName(QStringLiteral("earlyPreview"));
        column->addWidget(preview);
    }
    // The demo's offer, as one part that goes while the demo is added.
    m_demoOffer = new QWidget(page);
    m_demoOffer->setObjectName(QStringLiteral("demoOffer"));
    auto *offer = new QVBoxLayout(m_demoOffer);
    offer->setContentsMargins(0, 0, 0, 0);
    offer->setSpacing(14);
    auto *divider = new QFrame(m_demoOffer);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    offer->addWidget(divider);
    offer->addWidget(Theme::secondaryLabel(QStringLiteral("Or look around with made-up data first."), m_demoOffer));
    auto *demo = new QPushButton(QStringLiteral("Try the demo project"), m_demoOffer);
    demo->setObjectName(QStringLiteral("tryDemo"));
    demo->setAutoDefault(false);
    offer->addWidget(demo, 0, Qt::AlignLeft);
    column->addWidget(m_demoOffer);
    auto *cancelRow = new QHBoxLayout;
    cancelRow->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), page);
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setAutoDefault(false);
    cancelRow->addWidget(cancel);
    column->addLayout(cancelRow);

    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(demo, &QPushButton::clicked, this, [this] {
        m_projects->addDemoProject();
        accept();
    });
    connect(signIn, &QPushButton::clicked, this, &AddProjectSheet::signInClicked);
    return page;
}

void AddProjectSheet::signInClicked()
{
    // Whether a client is set up is known once the keychain has answered: decide then.
    if (!m_accounts->isClientLoaded()) {
        // One pending decision however often the button is pressed meanwhile.
        connect(m_accounts, &AccountsModel::clientLoaded, this, &AddProjectSheet::signInClicked, Qt::UniqueConnection);
        return;
    }
    disconnect(m_accounts, &AccountsModel::clientLoaded, this, &AddProjectSheet::signInClicked);
    if (m_accounts->client().isComplete()) {
        m_accounts->signIn(); // the sheet stays and turns into the form when the account arrives
        return;
    }
    reject();
    Q_EMIT settingsRequested();
}

bool AddProjectSheet::showsProjectForm() const
{
    return !m_accounts->accounts().isEmpty();
}

bool AddProjectSheet::projectIDIsValid() const
{
    return ProjectID::isValid(ProjectID::normalised(m_projectID->text()));
}

void AddProjectSheet::accountsChanged()
{
    const QString chosen = m_account->currentText();
    m_account->blockSignals(true);
    m_account->clear();
    m_account->addItems(m_accounts->accounts());
    // A chosen account stays chosen; an empty choice takes the first account.
    const auto index = chosen.isEmpty() ? 0 : m_account->findText(chosen);
    m_account->setCurrentIndex(m_accounts->accounts().isEmpty() ? -1 : std::max<qsizetype>(0, index));
    m_account->blockSignals(false);
    updateForm();
}

void AddProjectSheet::updateForm()
{
    m_form->setVisible(showsProjectForm());
    m_offer->setVisible(!showsProjectForm());
    const bool offersDemo = !m_projects->hasDemoProject();
    m_useDemo->setVisible(offersDemo);
    m_demoOffer->setVisible(offersDemo);
    const QString trimmed = m_projectID->text().trimmed();
    m_hint->setVisible(!trimmed.isEmpty() && !projectIDIsValid());
    m_add->setEnabled(projectIDIsValid() && !m_account->currentText().isEmpty());
    const auto error = m_accounts->signInError();
    m_signInError->setText(error.value_or(QString()));
    m_signInError->setVisible(error.has_value());
    // Exactly 460 wide; the height follows the shown content, shrinking too when a hint goes.
    layout()->invalidate();
    layout()->activate();
    const int height = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(sheetWidth) : sizeHint().height();
    setFixedSize(sheetWidth, height);
}

} // namespace nbr
