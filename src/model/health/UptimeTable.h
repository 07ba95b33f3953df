#pragma once

#include "health/UptimeMatrix.h"

#include <QAbstractTableModel>

namespace nbr {

// The uptime matrix as a table: one row per check (in the matrix's order), its name in the first
// column, then one column per checker location with the latest state and the share of checks
// passed over the range ("Passing · 99.8%", "No data", "Not checked"). A view colours a cell
// from StateRole, always beside its text.
class UptimeTable : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int checkColumn = 0;

    enum Role {
        // UptimeState as int (location columns).
        StateRole = Qt::UserRole + 1,
        CheckIDRole,
        // The checker location as metrics name it ("usa-iowa"); empty in the check column.
        LocationRole,
    };

    explicit UptimeTable(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void setMatrix(const UptimeMatrix &matrix);
    const UptimeMatrix &matrix() const { return m_matrix; }
    // The location of a column (empty for the check column).
    QString location(int column) const;
    // The cell of a check at a location, or an invalid index.
    QModelIndex indexOf(const QString &checkID, const QString &location = {}) const;

private:
    UptimeMatrix m_matrix;
};

} // namespace nbr
