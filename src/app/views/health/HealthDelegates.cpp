/*
 * Paints and measures the cells of the two health tables. Cells that show a state get their
 * background from the widget's style and their content from HealthStyle, in a colour picked from
 * the state stored in the model; the rest are left to the standard delegate. Painting and
 * measuring branch on the same columns, so a change to one needs the same change in the other.
 */
#include "views/health/HealthDelegates.h"

#include "health/SloTable.h"
#include "health/UptimeTable.h"
#include "views/health/HealthStyle.h"

#include <QApplication>
#include <QPainter>

namespace nbr {

namespace {

// The cell's background (and selection) as the style draws it, without its text.
void paintBackground(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index)
{
    // Works on a copy, so the caller's option keeps its text. Without clearing the text and its
    // flag, a style could take the cell as still having words of its own to show.
    QStyleOptionViewItem plain = option;
    plain.index = index;
    plain.text.clear();
    plain.features &= ~QStyleOptionViewItem::HasDisplay;
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &plain, painter, widget);
}

// Room for the mark, the gaps and the words.
int stateWidth(const QStyleOptionViewItem &option, const QString &text)
{
    return QFontMetrics(option.font).horizontalAdvance(text) + 44;
}

} // namespace

void SloDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int column = index.column();
    if (column != SloTable::BudgetColumn && column != SloTable::StateColumn) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    paintBackground(painter, item, index);
    // Read by role, not from the column, so the budget bar and the state mark of a row share one
    // colour.
    const auto state = SloState(index.data(SloTable::StateRole).toInt());
    const QColor color = HealthStyle::color(option.widget, state);
    const QString text = index.data(Qt::DisplayRole).toString();
    if (column == SloTable::BudgetColumn) {
        // An invalid variant means the row has no budget figure, and is passed on as such; turning
        // it into 0 would look like a budget that is used up.
        const QVariant budget = index.data(SloTable::BudgetRole);
        HealthStyle::paintBudget(
            painter, item, color, budget.isValid() ? std::optional(budget.toDouble()) : std::nullopt, text);
    } else {
        HealthStyle::paintState(painter, item, color, text, state != SloState::noData);
    }
}

QSize SloDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // The height is a floor, not a fixed size: with a font 17 high a row gets at least 33, and
    // more if the standard hint asks for it.
    size.setHeight(std::max(size.height(), QFontMetrics(option.font).height() + 16));
    // The standard width measures only plain text, so it is replaced for the two columns drawn
    // here and merely widened by 12 elsewhere.
    if (index.column() == SloTable::BudgetColumn)
        size.setWidth(HealthStyle::budgetWidth(option));
    else if (index.column() == SloTable::StateColumn)
        size.setWidth(stateWidth(option, index.data(Qt::DisplayRole).toString()));
    else
        size.setWidth(size.width() + 12);
    return size;
}

void UptimeDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The check's name is the one column without a state; all others are regions or a summary
    // drawn from StateRole.
    if (index.column() == UptimeTable::checkColumn) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    paintBackground(painter, item, index);
    const auto state = UptimeState(index.data(UptimeTable::StateRole).toInt());
    HealthStyle::paintState(painter, item, HealthStyle::color(option.widget, state),
        index.data(Qt::DisplayRole).toString(), state != UptimeState::notChecked);
}

QSize UptimeDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(std::max(size.height(), QFontMetrics(option.font).height() + 16));
    // The same split as in paint(): cells with a mark need room for it, while the name column
    // keeps its standard width plus 12.
    if (index.column() != UptimeTable::checkColumn)
        size.setWidth(stateWidth(option, index.data(Qt::DisplayRole).toString()));
    else
        size.setWidth(size.width() + 12);
    return size;
}

} // namespace nbr
