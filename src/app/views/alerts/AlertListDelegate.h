#pragma once

#include <QStyledItemDelegate>

namespace nbr {

// Draws a row of the alert list: a dot in the severity's colour before its name, and a muted
// policy's rows dimmed (they still list, but notify no more).
class AlertListDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};

} // namespace nbr
