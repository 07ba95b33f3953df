#pragma once

#include "health/ProjectHealth.h"

#include <QAbstractTableModel>

namespace nbr {

// A project's service-level objectives as a table, in the order the health gives them (budget
// remaining, least first): service, objective, goal, compliance, budget remaining, burn rates
// over 1 h and 6 h, state. Texts from HealthTexts; the burn-rate rule of each row's period is the
// tooltip of its burn rates and its state. A view draws the budget as a bar from BudgetRole and
// colours the state from StateRole, always beside the text.
class SloTable : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column {
        ServiceColumn,
        ObjectiveColumn,
        GoalColumn,
        ComplianceColumn,
        BudgetColumn,
        BurnRate1hColumn,
        BurnRate6hColumn,
        StateColumn,
    };
    static constexpr int columns = 8;

    enum Role {
        // SloState as int, "Not read" as noData.
        StateRole = Qt::UserRole + 1,
        // The budget remaining as a fraction (invalid when Google sent none).
        BudgetRole,
        // The objective's full name ("projects/…/serviceLevelObjectives/…").
        NameRole,
    };

    explicit SloTable(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The rows as given. Rows whose objective stays keep their place in a view's selection when
    // only the numbers changed.
    void setRows(const QList<ObjectiveHealth> &rows);
    const QList<ObjectiveHealth> &rows() const { return m_rows; }
    // The row of an objective by its full name, or -1.
    int rowOf(const QString &objectiveName) const;

private:
    QVariant display(const ObjectiveHealth &row, int column) const;

    QList<ObjectiveHealth> m_rows;
};

} // namespace nbr
