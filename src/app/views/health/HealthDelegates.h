#pragma once

#include <QStyledItemDelegate>

namespace nbr {

// Draws the objectives' budget as a bar and their state as a coloured mark beside its words;
// every other cell as any table does.
class SloDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

// Draws each uptime cell's state as a coloured mark beside its words; "Not checked" as a ring
// without a tint, since nothing is wrong there.
class UptimeDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

} // namespace nbr
