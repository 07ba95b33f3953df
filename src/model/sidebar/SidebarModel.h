#pragma once

#include "sidebar/SidebarSection.h"

#include <QAbstractItemModel>
#include <QDateTime>
#include <QPersistentModelIndex>
#include <QSet>

#include <memory>
#include <vector>

namespace nbr {

class ProjectsModel;
class TimeRangeModel;
struct ProjectEntry;
struct SidebarGroupNode;
struct SidebarProjectNode;

// The sidebar's rows as a tree: first the pages of every project ("Alerts" with the count of open
// alerts, "All projects"), then one row per project, in workspace order; under it its notes
// (billing, discovery error, nothing found), then one row per kind that has resources, under each
// kind the project's resources of that kind in discovery order, and last "Service health" while
// the project has objectives or uptime checks.
//
// It follows the projects' state: when a project's discovery starts, ends or fails, only that
// project's rows change, with the finest insertions, removals and data changes that say so, so a
// view keeps its selection, expanded rows and scrolling. What the on-call models know comes in
// through plain setters (sets of IDs), and each change touches only the rows it concerns.
// Rows that show a page can be selected: the pages of every project, a project (its overview),
// its service health and its resources; notes and kinds cannot.
class SidebarModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum Role {
        RowKindRole = Qt::UserRole + 1,
        ProjectIDRole, // rows of a project
        ResourceIDRole, // resource rows
        ResourceKindRole, // group and resource rows: the kind's raw value
        DetailRole, // resource rows: the subtitle (a database's engine), when there is one
        DemoRole, // project rows
        DiscoveringRole, // project rows
        FallenBackRole, // project rows
        BillingRole, // project rows: the raw value of who pays for the reads
        MaxLinesRole, // note rows: how many lines the text may take at most
        KeyRole, // every row: what it shows, kept across changes (a group's is "project/kind")
        SelectionRole, // rows that can be selected: the selection text of the page they show
        OpenAlertRole, // project and resource rows: an alert is open on it
        HealthAttentionRole, // project rows: a budget burns fast (or is spent) or a check fails
        CountRole, // the alerts row: how many alerts are open
    };
    enum RowKind {
        ProjectRow,
        BillingNoteRow,
        ErrorNoteRow,
        EmptyNoteRow,
        GroupRow,
        ResourceRow,
        HealthRow,
        AlertsRow,
        AllProjectsRow
    };
    Q_ENUM(RowKind)

    // The rows above the projects: "Alerts", then "All projects".
    static constexpr int entryCount = 2;
    static const QString alertsTitle; // "Alerts"
    static const QString allProjectsTitle; // "All projects"
    static const QString healthTitle; // "Service health"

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
    // The project's "Service health" row; invalid while it has none.
    QModelIndex indexOfHealth(const QString &projectID) const;
    QModelIndex indexOfEntry(RowKind kind) const;
    // The row of what is selected; invalid when nothing is selected or its row is not listed
    // (yet).
    QModelIndex selectedIndex() const;
    // Selects what a row shows; rows that cannot be selected are ignored.
    void select(const QModelIndex &index);
    // Whether any project's discovery is running.
    bool isBusy() const { return m_discovering > 0; }

    // What the alerts say: how many are open across every project, and the projects and
    // resources (by ID) they are open on.
    void setOpenAlerts(int count, const QSet<QString> &projects, const QSet<QString> &resources);
    // What the service health says: the projects that have objectives or uptime checks (they get
    // a "Service health" row), and those with a budget burning fast or a failing check.
    void setHealth(const QSet<QString> &withHealth, const QSet<QString> &needingAttention);

Q_SIGNALS:
    // The selection changed.
    void selectionChanged();
    // A discovery started where none ran, or the last running one ended.
    void busyChanged();

private:
    // What an index points at.
    struct Row {
        RowKind kind;
        SidebarProjectNode *project = nullptr; // rows of a project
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
    void setHealthRow(SidebarProjectNode &project, bool shown);
    // Says that the rows of these projects (or resources) changed, each once.
    void headersChanged(const QSet<QString> &projectIDs);

    Row rowAt(const QModelIndex &index) const;
    QModelIndex indexOf(const SidebarProjectNode &project) const;
    QModelIndex indexOf(const SidebarGroupNode &group) const;
    QVariant entryData(RowKind kind, int role) const;
    QVariant projectData(const SidebarProjectNode &project, int role) const;
    QVariant resourceData(const Resource &resource, int role) const;
    QVariant healthData(const QString &projectID, int role) const;

    ProjectsModel *m_projects;
    TimeRangeModel *m_time;
    std::vector<std::unique_ptr<SidebarProjectNode>> m_rows;
    // The selected row, kept up to date by the rows' changes; looked for again when the selection
    // changes or while it is not listed.
    mutable QPersistentModelIndex m_selected;
    int m_discovering = 0;
    int m_openAlerts = 0;
    QSet<QString> m_projectsWithOpenAlerts;
    QSet<QString> m_resourcesWithOpenAlerts;
    QSet<QString> m_projectsWithHealth;
    QSet<QString> m_projectsNeedingAttention;
};

} // namespace nbr
