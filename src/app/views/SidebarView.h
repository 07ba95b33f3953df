#pragma once

#include "models/Resource.h"

#include <QHash>
#include <QSet>
#include <QWidget>

class QLineEdit;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

namespace nbr {

class AppModel;
struct ProjectEntry;

// The left column: one section per project (header with the ID, "demo", a spinner while
// discovering; notes about billing, errors and empty results; collapsible groups of resources
// by kind), and a bar with "Add project" below. Only resource rows can be selected.
class SidebarView : public QWidget
{
    Q_OBJECT
public:
    // Item roles for tests and the selection.
    enum Role { ResourceIDRole = Qt::UserRole + 1, ProjectIDRole, RowKindRole, DetailRole };
    enum RowKind { ProjectRow, BillingNoteRow, ErrorNoteRow, EmptyNoteRow, GroupRow, ResourceRow };

    explicit SidebarView(AppModel *model, QWidget *parent = nullptr);

    QTreeWidget *tree() const { return m_tree; }
    // The field above the list that narrows it to the resources whose name or detail contains
    // its text (ignoring case).
    QLineEdit *filterField() const { return m_filter; }
    void focusFilter();
    void setFilter(const QString &text);
    // The header's context menu for a project (the caller owns it).
    QMenu *projectMenu(const QString &projectID, QWidget *parent);
    // Brings the list up to date with the model: only the sections of projects whose state
    // changed are built again, so other sections keep their items, scrolling and selection.
    void rebuild();

    static const QString billingNote;
    static const QString billingTooltip;

Q_SIGNALS:
    void addProjectRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

protected:
    void changeEvent(QEvent *event) override;

private:
    // Everything one project's section shows. The resource list is shared with the model, so
    // comparing an unchanged one costs nothing.
    struct SectionState {
        bool demo = false;
        bool fallenBack = false;
        bool discovering = false;
        bool discovered = false;
        std::optional<QString> error;
        QList<Resource> resources;
        bool operator==(const SectionState &) const = default;
    };
    struct Section {
        QTreeWidgetItem *item = nullptr;
        SectionState state;
    };

    struct Note {
        RowKind kind;
        QString text;
        int maxLines;
        QString tooltip;
        bool operator==(const Note &) const = default;
    };

    SectionState stateOf(const ProjectEntry &entry) const;
    static QList<Note> notesOf(const SectionState &state);
    static QString accessibleTitle(const QString &id, const SectionState &state);
    // The project's name, "demo" and a spinner while its resources are looked for.
    QWidget *makeHeader(const QString &id, const SectionState &state);
    // Builds the section's rows detached, then puts them in the list in one insertion.
    QTreeWidgetItem *buildSection(const QString &projectID, const SectionState &state, int index);
    void removeSection(const QString &projectID);
    void showSelection();
    void fitNoteRows();
    // Whether the row changed height.
    bool fitNoteRow(QTreeWidgetItem *item);
    // Shows only what the filter lets through in one section (all of it without a filter).
    void filterSection(QTreeWidgetItem *section);
    void applyFilter();
    // The first resource row the filter lets through.
    QTreeWidgetItem *firstShownResource() const;
    // One icon per kind, drawn once for the palette in use.
    const QIcon &groupIcon(ResourceKind kind);

    AppModel *m_model;
    QTreeWidget *m_tree;
    QLineEdit *m_filter;
    QString m_filterText;
    QSet<QString> m_expandedGroups;
    bool m_rebuilding = false;
    QHash<QString, Section> m_sections;
    QHash<QString, QTreeWidgetItem *> m_resourceRows;
    QList<QTreeWidgetItem *> m_noteRows;
    QHash<int, QIcon> m_groupIcons;
};

} // namespace nbr
