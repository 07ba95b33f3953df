#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace nbr {

class AccountsModel;
class ProjectsModel;

// The window-modal sheet through which a real project enters the workspace: a project ID and
// the signed-in account that reads it; with no account signed in, the sign-in offer instead.
// Either way the demo project is one click away, unless it is already added.
class AddProjectSheet : public QDialog
{
    Q_OBJECT
public:
    static constexpr int sheetWidth = 460;

    AddProjectSheet(ProjectsModel *projects, AccountsModel *accounts, QWidget *parent = nullptr);

    bool showsProjectForm() const;
    bool projectIDIsValid() const;
    QLineEdit *projectIDField() const { return m_projectID; }
    QComboBox *accountPicker() const { return m_account; }
    QLabel *hint() const { return m_hint; }
    QPushButton *addButton() const { return m_add; }

    static const QString earlyPreviewText;

Q_SIGNALS:
    // No sign-in client is set up: the settings window is where one is entered.
    void settingsRequested();

private:
    void accountsChanged();
    void signInClicked();
    void updateForm();
    QWidget *makeProjectForm();
    QWidget *makeSignInOffer();

    ProjectsModel *m_projects;
    AccountsModel *m_accounts;
    QWidget *m_form;
    QWidget *m_offer;
    QLineEdit *m_projectID;
    QComboBox *m_account;
    QLabel *m_hint;
    QPushButton *m_add;
    QLabel *m_signInError;
    QPushButton *m_useDemo;
    QWidget *m_demoOffer;
};

} // namespace nbr
