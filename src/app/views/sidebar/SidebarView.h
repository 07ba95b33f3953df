#pragma once

#include <QSet>
#include <QTimer>
#include <QWidget>

class QLineEdit;
class QMenu;
class QModelIndex;
class QTreeView;

namespace nbr {

class AppModel;
class OnCallModels;
class SidebarDelegate;
class SidebarFilter;
class SidebarModel;
class SidebarTree;

// The left column: the filter field, the list ("Alerts", "All projects", then the projects and
// their resources), and a bar with "Add project" below. The list only draws the sidebar's model
// (through the filter), fed with the on-call models' marks, and hands the user's choices back:
// selecting a row selects its page in the projects' model, the header's context menu runs the
// project's commands. Which kinds the user opened is remembered by kind,
// so a kind stays open across discoveries and filtering.
class SidebarView : public QWidget
{
    Q_OBJECT
public:
    explicit SidebarView(AppModel *model, QWidget *parent = nullptr);

    QTreeView *tree() const;
    SidebarModel *rows() const { return m_rows; }
    SidebarFilter *shownRows() const { return m_shown; }
    SidebarDelegate *delegate() const { return m_delegate; }
    // The field above the list that narrows it to the resources whose name or detail contains
    // its text (ignoring case).
    QLineEdit *filterField() const { return m_filterField; }
    void focusFilter();
    void setFilter(const QString &text);
    // The header's context menu for a project (the caller owns it).
    QMenu *projectMenu(const QString &projectID, QWidget *parent);

Q_SIGNALS:
    void addProjectRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void followOnCall(OnCallModels *onCall);
    void selectionChosen();
    // Selects the selected page's row, opening its kind; `scroll` brings it into view.
    void showSelection(bool scroll);
    // New rows open as before: projects always, kinds when the user left them open or a filter
    // shows them.
    void openInserted(const QModelIndex &parent, int first, int last);
    bool opensGroup(const QModelIndex &group) const;
    void openGroup(const QModelIndex &group);
    void openGroupsForFilter();
    void turnBusyMarks();
    void showContextMenu(const QPoint &at);

    AppModel *m_model; // for the projects' commands
    SidebarModel *m_rows;
    SidebarFilter *m_shown;
    SidebarTree *m_tree;
    SidebarDelegate *m_delegate;
    QLineEdit *m_filterField;
    QSet<QString> m_openGroups;
    QTimer m_busyTimer;
    int m_busyAngle = 0;
    // Set while the view changes its own selection or expansion, which is not the user's choice.
    bool m_syncing = false;
};

} // namespace nbr
