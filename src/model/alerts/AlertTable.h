#pragma once

#include "alerts/AlertRow.h"
#include "time/TimeDisplay.h"

#include <QAbstractTableModel>
#include <QPointer>

namespace nbr {

class AlertsModel;

// The open alerts of every project as a table for the alert list, newest first, narrowed by a
// filter text (every word must appear in the severity, policy, resource, project or condition).
// Rows stay in place as the alerts change: an alert that goes is removed and one that comes is
// inserted where it belongs, so a view keeps its current row and its scrolling. Each row says
// itself to screen readers in one line.
class AlertTable : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { SeverityColumn, PolicyColumn, ResourceColumn, ProjectColumn, OpenForColumn, ConditionColumn };
    static constexpr int columns = 6;

    enum Role {
        AlertNameRole = Qt::UserRole + 1, // projects/…/alerts/…
        SeverityRole, // Severity as int
        MutedRole, // bool: the user muted the alert's policy here
    };

    explicit AlertTable(AlertsModel *alerts, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    void setFilter(const QString &text);
    const QString &filter() const { return m_filter; }
    // The locale and zone of the opening time in each row's tool tip.
    void setTimeDisplay(const TimeDisplay &display);
    // Takes the alerts again (done on every change of them) and moves "open for" on.
    void refresh();

    const AlertRow &rowAt(int row) const { return m_rows.at(row); }
    QModelIndex indexOf(const QString &alertName) const;

    // "Critical alert Checkout is slow on checkout-api in shop, open for 31 min, condition p95
    // above 800 ms, muted": what a screen reader says for a row.
    static QString spoken(const AlertRow &row, const QDateTime &now, bool muted);
    // How long the alert has been open, as the list writes it; "—" without an opening time.
    static QString openFor(const AlertRow &row, const QDateTime &now);

private:
    QString cellText(const AlertRow &row, int column) const;

    QPointer<AlertsModel> m_alerts;
    QList<AlertRow> m_rows;
    QString m_filter;
    TimeDisplay m_display;
};

} // namespace nbr
