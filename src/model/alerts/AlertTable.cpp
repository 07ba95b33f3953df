#include "alerts/AlertTable.h"

#include "alerts/AlertsModel.h"
#include "time/TimeTexts.h"

#include <QSet>

namespace nbr {

AlertTable::AlertTable(AlertsModel *alerts, QObject *parent)
    : QAbstractTableModel(parent)
    , m_alerts(alerts)
{
    connect(alerts, &AlertsModel::alertsChanged, this, &AlertTable::refresh);
    refresh();
}

int AlertTable::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int AlertTable::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : columns;
}

Qt::ItemFlags AlertTable::flags(const QModelIndex &index) const
{
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

QVariant AlertTable::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (Column(section)) {
    case SeverityColumn:
        return QStringLiteral("Severity");
    case PolicyColumn:
        return QStringLiteral("Policy");
    case ResourceColumn:
        return QStringLiteral("Resource");
    case ProjectColumn:
        return QStringLiteral("Project");
    case OpenForColumn:
        return QStringLiteral("Open for");
    case ConditionColumn:
        return QStringLiteral("Condition");
    }
    return {};
}

QString AlertTable::openFor(const AlertRow &row, const QDateTime &now)
{
    if (!row.alert.openTime)
        return QStringLiteral("—");
    return AlertRows::duration(std::max<qint64>(0, row.alert.openTime->secsTo(now)));
}

QString AlertTable::spoken(const AlertRow &row, const QDateTime &now, bool muted)
{
    QString text = displayName(row.severity) + QStringLiteral(" alert ") + row.policyName + QStringLiteral(" on ")
        + row.resourceName + QStringLiteral(" in ") + row.target.project;
    if (row.alert.openTime)
        text += QStringLiteral(", open for ") + openFor(row, now);
    if (!row.condition.isEmpty())
        text += QStringLiteral(", condition ") + row.condition;
    if (muted)
        text += QStringLiteral(", muted");
    return text;
}

QString AlertTable::cellText(const AlertRow &row, int column) const
{
    switch (Column(column)) {
    case SeverityColumn:
        return displayName(row.severity);
    case PolicyColumn:
        return row.policyName;
    case ResourceColumn:
        return row.resourceName;
    case ProjectColumn:
        return row.target.project;
    case OpenForColumn:
        return openFor(row, m_alerts ? m_alerts->now() : QDateTime());
    case ConditionColumn:
        return row.condition;
    }
    return {};
}

QVariant AlertTable::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid) || !m_alerts)
        return {};
    const AlertRow &row = rowAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return cellText(row, index.column());
    case Qt::AccessibleTextRole:
        // The first cell speaks for the whole row, which is what a reader meets moving down it.
        return index.column() == SeverityColumn ? spoken(row, m_alerts->now(), m_alerts->isMuted(row))
                                                : cellText(row, index.column());
    case Qt::ToolTipRole:
        if (!row.alert.openTime)
            return {};
        return QString(QStringLiteral("Open since ")
            + TimeTexts::instantInZone(*row.alert.openTime, m_display.locale, m_display.zone()));
    case AlertNameRole:
        return row.alert.name;
    case SeverityRole:
        return int(row.severity);
    case MutedRole:
        return m_alerts->isMuted(row);
    default:
        return {};
    }
}

void AlertTable::setFilter(const QString &text)
{
    if (text == m_filter)
        return;
    m_filter = text;
    refresh();
}

void AlertTable::setTimeDisplay(const TimeDisplay &display)
{
    m_display = display;
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columns - 1), {Qt::ToolTipRole});
}

QModelIndex AlertTable::indexOf(const QString &alertName) const
{
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].alert.name == alertName)
            return index(i, 0);
    }
    return {};
}

void AlertTable::refresh()
{
    const QList<AlertRow> next = m_alerts ? m_alerts->filtered(m_filter) : QList<AlertRow>{};
    QSet<QString> nextNames;
    for (const auto &row : next)
        nextNames.insert(row.alert.name);

    // Rows that went, from the bottom up so the indexes ahead stay right.
    for (int i = int(m_rows.size()) - 1; i >= 0; --i) {
        if (nextNames.contains(m_rows[i].alert.name))
            continue;
        beginRemoveRows({}, i, i);
        m_rows.removeAt(i);
        endRemoveRows();
    }
    // The rows that stay keep their order (newest first by a time that never changes), so the
    // new ones slot in between them; should that ever not hold, the table starts over.
    qsizetype kept = 0;
    for (const auto &row : next) {
        if (kept < m_rows.size() && m_rows[kept].alert.name == row.alert.name)
            ++kept;
    }
    if (kept != m_rows.size()) {
        beginResetModel();
        m_rows = next;
        endResetModel();
        return;
    }
    for (int i = 0; i < next.size(); ++i) {
        if (i < m_rows.size() && m_rows[i].alert.name == next[i].alert.name) {
            m_rows[i] = next[i];
            continue;
        }
        beginInsertRows({}, i, i);
        m_rows.insert(i, next[i]);
        endInsertRows();
    }
    // Every row's words may have changed (a policy's name, a mute, the time open).
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columns - 1));
}

} // namespace nbr
