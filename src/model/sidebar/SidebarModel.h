#pragma once

#include "sidebar/SidebarSection.h"

#include <QAbstractItemModel>
#include <QDateTime>
#include <QPersistentModelIndex>

#include <memory>
#include <vector>

namespace nbr {

class ProjectsModel;
class TimeRangeModel;
struct ProjectEntry;
struct SidebarGroupNode;
struct SidebarProjectNode;

// The sidebar's rows as a tree: one row per project, in workspace order; under it its notes
// (billing, discovery error, nothing found), then one row per kind that has resources, and under
// each kind the project's resources of that kind in discovery order.
//
// It follows the projects' state: when a project's discovery starts, ends or fails, only that
// project's rows change, with the finest insertions, removals and data changes that say so, so a
// view keeps its selection, expanded rows and scrolling. Only resource rows can be selected.
class SidebarModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum Role {
        RowKindRole = Qt::UserRole + 1,
        ProjectIDRole, // every row
        ResourceIDRole, // resource rows
        ResourceKindRole, // group and resource rows: the kind's raw value
        DetailRole, // resource rows: the subtitle (a database's engine), when there is one
        DemoRole, // project rows
        DiscoveringRole, // project rows
        FallenBackRole, // project rows
        BillingRole, // project rows: the raw value of who pays for the reads
        MaxLinesRole, // note rows: how many lines the text may take at most
        KeyRole, // every row: what it shows, kept across changes (a group's is "project/kind")
    };
    enum RowKind { ProjectRow, BillingNoteRow, ErrorNoteRow, EmptyNoteRow, GroupRow, ResourceRow };
    Q_ENUM(RowKind)

    SidebarModel(ProjectsModel *projects, TimeRangeModel *time, QObject *parent = nullptr);
    ~SidebarModel() override;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    RowKind rowKind(const QModelIndex &index) const { return rowAt(index).kind; }
    // The resource a resource row shows; null for other rows.
    const Resource *resourceAt(const QModelIndex &index) const;

    QModelIndex indexOfProject(const QString &projectID) const;
    QModelIndex indexOfResource(const QString &resourceID) const;
    // The row of the selected resource; invalid when nothing is selected or the resource is not
    // listed (yet).
    QModelIndex selectedIndex() const;
    // Selects the resource of a resource row; other rows are ignored.
    void select(const QModelIndex &index);
    // Whether any project's discovery is running.
    bool isBusy() const { return m_discovering > 0; }

Q_SIGNALS:
    // The selected resource changed.
    void selectionChanged();
    // A discovery started where none ran, or the last running one ended.
    void busyChanged();

private:
    // What an index points at.
    struct Row {
        RowKind kind;
        SidebarProjectNode *project = nullptr;
        SidebarGroupNode *group = nullptr; // group and resource rows
        int item = 0; // a note's or a resource's place in its list
    };

    // The projects' model is read here only, besides the constructor's connections (and written
    // by select()): whatever object comes to hold the projects, these are what change.
    QList<ProjectEntry> projectEntries() const;
    QDateTime currentTime() const;
    SidebarSection sectionOf(const ProjectEntry &entry, const QDateTime &now) const;
    std::optional<QString> selectedID() const;

    // Brings the rows up to date with the projects.
    void refresh();
    void insertProject(int row, SidebarSection section);
    void removeProject(int row);
    void updateProject(SidebarProjectNode &project, SidebarSection section);
    void updateNotes(SidebarProjectNode &project, const QList<SidebarSection::Note> &notes);
    void updateGroups(SidebarProjectNode &project, QList<SidebarSection::Group> groups);
    void updateResources(SidebarGroupNode &group, QList<Resource> resources);
    void renumberProjects(std::size_t from);
    static void renumberGroups(SidebarProjectNode &project, std::size_t from);
    void setDiscovering(bool before, bool after);

    Row rowAt(const QModelIndex &index) const;
    QModelIndex indexOf(const SidebarProjectNode &project) const;
    QModelIndex indexOf(const SidebarGroupNode &group) const;

    ProjectsModel *m_projects;
    TimeRangeModel *m_time;
    std::vector<std::unique_ptr<SidebarProjectNode>> m_rows;
    // The selected resource's row, kept up to date by the rows' changes; looked for again when
    // the selection changes or while it is not listed.
    mutable QPersistentModelIndex m_selected;
    int m_discovering = 0;
};

} // namespace nbr
