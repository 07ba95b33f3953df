#pragma once

#include <QSet>
#include <QWidget>

class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

namespace nbr {

class AppModel;

// The left column: one section per project (header with the ID, "demo", a spinner while
// discovering; notes about billing, errors and empty results; collapsible groups of resources
// by kind), and a bar with "Add project" below. Only resource rows can be selected.
class SidebarView : public QWidget
{
    Q_OBJECT
public:
    // Item roles for tests and the selection.
    enum Role { ResourceIDRole = Qt::UserRole + 1, ProjectIDRole, RowKindRole };
    enum RowKind { ProjectRow, BillingNoteRow, ErrorNoteRow, EmptyNoteRow, GroupRow, ResourceRow };

    explicit SidebarView(AppModel *model, QWidget *parent = nullptr);

    QTreeWidget *tree() const { return m_tree; }
    // The header's context menu for a project (the caller owns it).
    QMenu *projectMenu(const QString &projectID, QWidget *parent);
    // Rebuilds the list from the model; runs on every observed change.
    void rebuild();

    static const QString billingNote;
    static const QString billingTooltip;

Q_SIGNALS:
    void addProjectRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showSelection();
    void fitNoteRows();
    // What the list shows, in one text: rebuilding is skipped when it has not changed (the clock
    // ticks every 30 seconds, and a rebuild would reset the user's scrolling).
    QString contentSignature() const;

    AppModel *m_model;
    QTreeWidget *m_tree;
    QSet<QString> m_expandedGroups;
    bool m_rebuilding = false;
    QString m_signature;
};

} // namespace nbr
