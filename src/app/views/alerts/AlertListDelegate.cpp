/*
 * Adjusts the style option Qt paints each cell from, instead of painting the cell itself. The
 * severity column gets a freshly drawn dot as its icon, and a cell whose index reports the muted
 * role has its text colours mixed towards the colour behind them. Nothing is kept between cells:
 * the result rests on the index's roles and the option's palette alone.
 */
#include "views/alerts/AlertListDelegate.h"

#include "alerts/AlertTable.h"
#include "views/alerts/SeverityStyle.h"
#include "views/style/Theme.h"

#include <QPainter>
#include <QPixmap>

namespace nbr {

namespace {
QIcon dot(const QColor &color)
{
    QPixmap pixmap(QSize(12, 12));
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QRectF(1, 1, 10, 10));
    return QIcon(pixmap);
}
} // namespace

void AlertListDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    // This goes first: it fills in the option that the lines below read and change.
    QStyledItemDelegate::initStyleOption(option, index);
    const bool muted = index.data(AlertTable::MutedRole).toBool();
    const auto severity = Severity(index.data(AlertTable::SeverityRole).toInt());
    if (index.column() == AlertTable::SeverityColumn) {
        QColor color = SeverityStyle::color(severity);
        if (muted)
            color = Theme::over(color, 0.4, option->palette.color(QPalette::Base));
        option->icon = dot(color);
        option->features |= QStyleOptionViewItem::HasDecoration;
        option->decorationSize = QSize(10, 10);
    }
    if (muted) {
        const QColor dim
            = Theme::over(option->palette.color(QPalette::Text), 0.45, option->palette.color(QPalette::Base));
        option->palette.setColor(QPalette::Text, dim);
        // A selected row is painted on Highlight, so its text is mixed towards that colour and not
        // towards Base.
        option->palette.setColor(QPalette::HighlightedText,
            Theme::over(
                option->palette.color(QPalette::HighlightedText), 0.7, option->palette.color(QPalette::Highlight)));
    }
}

} // namespace nbr
