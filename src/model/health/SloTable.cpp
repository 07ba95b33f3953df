#include "health/SloTable.h"

#include "health/BurnRate.h"
#include "health/HealthTexts.h"

namespace nbr {

namespace {
// Numbers line up on their last digit; the budget's bar starts where its column does.
bool isNumberColumn(int column)
{
    return column == SloTable::GoalColumn || column == SloTable::ComplianceColumn
        || column == SloTable::BurnRate1hColumn || column == SloTable::BurnRate6hColumn;
}
} // namespace

SloTable::SloTable(QObject *parent)
    : QAbstractTableModel(parent)
{
}

int SloTable::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int SloTable::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : columns;
}

QVariant SloTable::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole) {
        switch (Column(section)) {
        case ServiceColumn:
            return QStringLiteral("Service");
        case ObjectiveColumn:
            return QStringLiteral("Objective");
        case GoalColumn:
            return QStringLiteral("Goal");
        case ComplianceColumn:
            return QStringLiteral("Compliance");
        case BudgetColumn:
            return QStringLiteral("Budget remaining");
        case BurnRate1hColumn:
            return QStringLiteral("Burn 1 h");
        case BurnRate6hColumn:
            return QStringLiteral("Burn 6 h");
        case StateColumn:
            return QStringLiteral("State");
        }
    }
    if (role == Qt::ToolTipRole && (section == BurnRate1hColumn || section == BurnRate6hColumn))
        return QStringLiteral("How fast the error budget burned over the last hour (or six hours): 1 spends it "
                              "exactly by the end of the objective's period.");
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(
            Qt::Alignment(isNumberColumn(section) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    return {};
}

QVariant SloTable::display(const ObjectiveHealth &row, int column) const
{
    switch (Column(column)) {
    case ServiceColumn:
        return row.service.displayName;
    case ObjectiveColumn:
        return row.objective.displayName;
    case GoalColumn:
        return HealthTexts::goal(row.objective.goal);
    case ComplianceColumn:
        return HealthTexts::compliance(row.numbers.compliance, row.objective.goal);
    case BudgetColumn:
        return HealthTexts::budget(row.numbers.budgetRemaining);
    case BurnRate1hColumn:
        return HealthTexts::burnRate(row.numbers.burnRate1h);
    case BurnRate6hColumn:
        return HealthTexts::burnRate(row.numbers.burnRate6h);
    case StateColumn:
        return HealthTexts::state(row);
    }
    return {};
}

QVariant SloTable::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const auto &row = m_rows[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        return display(row, index.column());
    case Qt::ToolTipRole:
        switch (index.column()) {
        case ObjectiveColumn:
        case GoalColumn:
            return QString(row.objective.displayName + QStringLiteral(": ") + HealthTexts::goal(row.objective.goal)
                + QStringLiteral(" good service, ") + row.objective.periodText());
        case BurnRate1hColumn:
        case BurnRate6hColumn:
            return BurnRate::ruleText(row.objective.periodSeconds());
        case StateColumn:
            return HealthTexts::stateTip(row);
        default:
            return {};
        }
    case Qt::AccessibleTextRole:
        return HealthTexts::objectiveSummary(row);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(
            Qt::Alignment(isNumberColumn(index.column()) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    case StateRole:
        return int(row.state());
    case BudgetRole:
        return row.numbers.budgetRemaining ? QVariant(*row.numbers.budgetRemaining) : QVariant();
    case NameRole:
        return row.objective.name;
    default:
        return {};
    }
}

void SloTable::setRows(const QList<ObjectiveHealth> &rows)
{
    if (rows == m_rows)
        return;
    bool sameObjectives = rows.size() == m_rows.size();
    for (qsizetype i = 0; sameObjectives && i < rows.size(); ++i)
        sameObjectives = rows[i].objective.name == m_rows[i].objective.name;
    if (sameObjectives) {
        m_rows = rows;
        Q_EMIT dataChanged(index(0, 0), index(int(m_rows.size()) - 1, columns - 1));
        return;
    }
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

int SloTable::rowOf(const QString &objectiveName) const
{
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].objective.name == objectiveName)
            return int(i);
    }
    return -1;
}

} // namespace nbr
