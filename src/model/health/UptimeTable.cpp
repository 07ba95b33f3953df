#include "health/UptimeTable.h"

#include "health/HealthTexts.h"

namespace nbr {

UptimeTable::UptimeTable(QObject *parent)
    : QAbstractTableModel(parent)
{
}

int UptimeTable::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_matrix.checks.size());
}

int UptimeTable::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1 + int(m_matrix.locations.size());
}

QString UptimeTable::location(int column) const
{
    return column > checkColumn ? m_matrix.locations.value(column - 1) : QString();
}

QVariant UptimeTable::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole)
        return section == checkColumn ? QStringLiteral("Check") : regionTitle(location(section));
    if (role == Qt::ToolTipRole && section > checkColumn)
        return QString(QStringLiteral("Checker location ") + location(section)
            + QStringLiteral(": the latest state, and the share of checks passed over the range"));
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

QVariant UptimeTable::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_matrix.checks.size() || index.column() >= columnCount())
        return {};
    const auto &check = m_matrix.checks[index.row()];
    if (index.column() == checkColumn) {
        switch (role) {
        case Qt::DisplayRole:
            return check.displayName;
        case Qt::ToolTipRole:
            return check.resource.isEmpty() ? check.displayName : QString(check.displayName + u'\n' + check.resource);
        case Qt::AccessibleTextRole: {
            QStringList parts{check.displayName};
            for (const auto &where : m_matrix.locations)
                parts.append(regionTitle(where) + QStringLiteral(": ")
                    + HealthTexts::uptimeCell(m_matrix.cell(check.id(), where)));
            return parts.join(QStringLiteral(", "));
        }
        case CheckIDRole:
            return check.id();
        case LocationRole:
            return QString();
        default:
            return {};
        }
    }
    const QString where = location(index.column());
    const auto cell = m_matrix.cell(check.id(), where);
    switch (role) {
    case Qt::DisplayRole:
        return HealthTexts::uptimeCell(cell);
    case Qt::ToolTipRole:
        return HealthTexts::uptimeTip(check, where, cell);
    case Qt::AccessibleTextRole:
        return QString(check.displayName + QStringLiteral(" from ") + regionTitle(where) + QStringLiteral(": ")
            + HealthTexts::uptimeCell(cell));
    case StateRole:
        return int(cell.state);
    case CheckIDRole:
        return check.id();
    case LocationRole:
        return where;
    default:
        return {};
    }
}

void UptimeTable::setMatrix(const UptimeMatrix &matrix)
{
    if (matrix == m_matrix)
        return;
    const bool sameShape = matrix.checks == m_matrix.checks && matrix.locations == m_matrix.locations;
    if (sameShape) {
        m_matrix = matrix;
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
        return;
    }
    beginResetModel();
    m_matrix = matrix;
    endResetModel();
}

QModelIndex UptimeTable::indexOf(const QString &checkID, const QString &where) const
{
    for (qsizetype row = 0; row < m_matrix.checks.size(); ++row) {
        if (m_matrix.checks[row].id() != checkID)
            continue;
        if (where.isEmpty())
            return index(int(row), checkColumn);
        const auto column = m_matrix.locations.indexOf(where);
        return column < 0 ? QModelIndex() : index(int(row), int(column) + 1);
    }
    return {};
}

} // namespace nbr
