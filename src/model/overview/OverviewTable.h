#pragma once

#include "overview/KindReading.h"
#include "overview/OverviewRow.h"

#include <QAbstractTableModel>
#include <QSet>

#include <vector>

namespace nbr {

// The overview's rows as a flat table: for each kind of each project a group row, and one row
// per discovered resource of it with its headlines now, their lines over the window, the same
// time the day before, the change and whether it is unusual. Rows are kept in the order they
// arrive and change in place as answers come, so a sorting proxy and a view keep their
// selection and scrolling; a resource comes or goes only when discovery says so.
//
// It is fed by OverviewModel; OverviewFilter sorts, groups and narrows it for a view.
class OverviewTable : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { NameColumn, NowColumn, TrendColumn, DayBeforeColumn, ChangeColumn, SecondColumn, StatusColumn };
    static constexpr int columns = 7;

    enum Role {
        RowTypeRole = Qt::UserRole + 1, // OverviewRow::Type as int: 0 group, 1 resource
        ProjectIDRole,
        ResourceIDRole, // resource rows
        ResourceKindRole, // the kind's raw value
        DetailRole, // resource rows: the subtitle (a database's engine), when there is one
        KeyRole, // the group's "project/kind" or the resource's ID
        GroupOrderRole, // where the row's group stands: the project's place, then the kind's
        SortRole, // the column's value to sort by; invalid when there is none
        ValueRole, // value columns: the number shown, raw (invalid when missing)
        SparklineRole, // trend column (first headline) and second column: QList<QPointF>
        UnitRole, // value columns: the MetricUnit's raw value
        UnusualRole, // bool
        ReasonRole, // "rise", "fall", "alert" or empty
        AlertRole, // bool: an open alert
        ScoreRole, // double: the higher, the more unusual
        LoadingRole, // group rows: the kind's answer is on its way
        AnsweredRole, // group rows: the kind has answered at least once
        ErrorRole, // group rows: why the kind could not be read
        DayBeforeErrorRole, // group rows: why the day before could not be read
    };

    explicit OverviewTable(QObject *parent = nullptr);
    ~OverviewTable() override;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Projects in workspace order; the rows of a project that is gone go with it.
    void setProjects(const QStringList &projects);
    const QStringList &projects() const { return m_projects; }
    // The project's discovered resources: new ones are appended (valued from their kind's last
    // answer when it named them), vanished ones removed; the others stay where they are.
    void setResources(const QString &project, const QList<Resource> &resources);
    void setLoading(const QString &project, ResourceKind kind, bool loading);
    void applyAnswer(const QString &project, KindAnswer answer);
    // The kind could not be read: its group says why and its resources show no values.
    void applyError(const QString &project, ResourceKind kind, const QString &error);
    void setOpenAlerts(const QSet<QString> &resourceIDs);
    void setThresholdPercent(double percent);
    double thresholdPercent() const { return m_threshold; }

    const OverviewRow &rowAt(int row) const { return m_rows[std::size_t(row)]; }
    // Resource and group rows of every project, grouped: projects in order, kinds in order,
    // resources in discovery order.
    QList<const OverviewRow *> rowsInOrder() const;
    QModelIndex indexOfResource(const QString &resourceID) const;
    QModelIndex indexOfGroup(const QString &project, ResourceKind kind) const;
    // The resource rows of a group, in the table's order.
    QList<int> rowsOfGroup(const QString &project, ResourceKind kind) const;
    int groupOrder(const OverviewRow &row) const;

private:
    void removeRowsWhere(const std::function<bool(const OverviewRow &)> &gone);
    void appendRows(std::vector<OverviewRow> rows);
    void reindex();
    // Values of a resource row from its kind's last answer (none without one).
    void fill(OverviewRow &row) const;
    void judge(OverviewRow &row) const;
    void recountGroup(const QString &groupKey);
    void changedRows(const QList<int> &rows);

    QStringList m_projects;
    QHash<QString, int> m_projectIndex;
    std::vector<OverviewRow> m_rows;
    QHash<QString, int> m_rowOf;
    QHash<QString, QList<int>> m_groupRows;
    QHash<QString, KindAnswer> m_answers;
    QSet<QString> m_alerts;
    double m_threshold = Unusual::defaultThresholdPercent;
};

} // namespace nbr
