#include "views/overview/OverviewHealthDelegate.h"

#include "overview/OverviewHealthTable.h"
#include "views/health/HealthStyle.h"
#include "views/style/Icons.h"
#include "views/style/Theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QTableView>

#include <cmath>

namespace nbr {

namespace {
constexpr int padding = 6;
constexpr int iconSize = 16;
constexpr int markSize = 9;
constexpr int rowPadding = 10;

using Mark = HealthSummary::Mark;
using Tone = OverviewHealthTable::Tone;

void drawText(QPainter *painter, const QRect &area, const QString &text, const QColor &color, const QFont &font)
{
    if (text.isEmpty() || area.width() <= 0)
        return;
    painter->setFont(font);
    painter->setPen(color);
    painter->drawText(
        area, int(Qt::AlignLeft | Qt::AlignVCenter), QFontMetrics(font).elidedText(text, Qt::ElideRight, area.width()));
}

// The shape says what is wrong, so the mark reads without its colour: a diamond for a budget, a
// square for a check; a hollow ring for nothing wrong.
void drawMark(QPainter *painter, const QRectF &box, Mark mark, const QColor &color)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    switch (mark) {
    case Mark::ok:
        painter->setPen(QPen(color, 1.5));
        painter->setBrush(Qt::NoBrush);
        painter->drawEllipse(box.adjusted(0.75, 0.75, -0.75, -0.75));
        break;
    case Mark::burningFast:
    case Mark::exhausted: {
        QPainterPath diamond;
        diamond.moveTo(box.center().x(), box.top() - 1);
        diamond.lineTo(box.right() + 1, box.center().y());
        diamond.lineTo(box.center().x(), box.bottom() + 1);
        diamond.lineTo(box.left() - 1, box.center().y());
        diamond.closeSubpath();
        painter->setPen(Qt::NoPen);
        painter->setBrush(color);
        painter->drawPath(diamond);
        break;
    }
    case Mark::partlyFailing:
    case Mark::failing:
        painter->setPen(Qt::NoPen);
        painter->setBrush(color);
        painter->drawRect(box.adjusted(0.5, 0.5, -0.5, -0.5));
        break;
    case Mark::none:
        break;
    }
    painter->restore();
}

QColor markColor(const QWidget *widget, Mark mark)
{
    switch (mark) {
    case Mark::ok:
        return HealthStyle::good(widget);
    case Mark::burningFast:
    case Mark::partlyFailing:
        return OverviewHealthDelegate::warningColor();
    case Mark::exhausted:
    case Mark::failing:
        return OverviewHealthDelegate::badColor();
    case Mark::none:
        break;
    }
    return {};
}
} // namespace

OverviewHealthDelegate::OverviewHealthDelegate(QTableView *view)
    : QStyledItemDelegate(view)
    , m_view(view)
{
}

QColor OverviewHealthDelegate::warningColor()
{
    return HealthStyle::warning();
}

QColor OverviewHealthDelegate::badColor()
{
    return HealthStyle::bad();
}

int OverviewHealthDelegate::rowHeight() const
{
    if (!m_rowHeight)
        m_rowHeight = std::max(m_view->fontMetrics().height(), iconSize) + rowPadding;
    return m_rowHeight;
}

void OverviewHealthDelegate::clearCaches()
{
    m_rowHeight = 0;
    m_icons.clear();
}

const QPixmap &OverviewHealthDelegate::icon(qreal scale) const
{
    auto found = m_icons.find(scale);
    if (found == m_icons.end())
        found = m_icons.insert(
            scale, Icons::pixmap(QStringLiteral("heart.text.square"), Theme::systemBlue(), iconSize, scale));
    return *found;
}

QSize OverviewHealthDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    // Rounded up, with a pixel to spare: a width a fraction short would cut the words.
    const auto widthOf = [&index](const QFont &font) {
        return int(std::ceil(QFontMetricsF(font).horizontalAdvance(index.data().toString()))) + 1;
    };
    if (index.column() == OverviewHealthTable::NameColumn)
        return {iconSize + widthOf(Theme::headline(m_view)) + 3 * padding, rowHeight()};
    const bool bold = Tone(index.data(OverviewHealthTable::ToneRole).toInt()) == Tone::attention;
    const int words = widthOf(bold ? Theme::headline(m_view) : m_view->font());
    const bool marked = Mark(index.data(OverviewHealthTable::MarkRole).toInt()) != Mark::none;
    return {words + 2 * padding + (marked ? markSize + padding : 0), rowHeight()};
}

void OverviewHealthDelegate::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    painter->save();
    const QPalette &palette = option.palette;
    const bool selected = option.state & QStyle::State_Selected;
    const auto group = (option.state & QStyle::State_Active) ? QPalette::Normal : QPalette::Inactive;
    const QColor base = palette.color(group, QPalette::Base);
    const QColor background
        = selected ? palette.color(group, QPalette::Highlight) : Theme::over(palette.color(QPalette::Text), 0.07, base);
    painter->fillRect(option.rect, background);
    const QColor text = palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
    const QColor secondary = Theme::over(text, 0.58, background);
    QRect content = option.rect.adjusted(padding, 0, -padding, 0);

    if (index.column() == OverviewHealthTable::NameColumn) {
        painter->drawPixmap(content.left(), content.top() + (content.height() - iconSize) / 2,
            icon(painter->device()->devicePixelRatioF()));
        content.setLeft(content.left() + iconSize + padding);
        drawText(painter, content, index.data().toString(), text, Theme::headline(m_view));
        painter->restore();
        return;
    }

    const auto mark = Mark(index.data(OverviewHealthTable::MarkRole).toInt());
    if (mark != Mark::none) {
        const QRectF box(content.left(), content.center().y() - markSize / 2.0 + 0.5, markSize, markSize);
        drawMark(painter, box, mark, markColor(m_view, mark));
        content.setLeft(content.left() + markSize + padding);
    }
    const QString words = index.data().toString();
    switch (Tone(index.data(OverviewHealthTable::ToneRole).toInt())) {
    case Tone::attention:
        drawText(painter, content, words, text, Theme::headline(m_view));
        break;
    case Tone::plain:
        drawText(painter, content, words, text, m_view->font());
        break;
    case Tone::quiet:
        drawText(painter, content, words, secondary, m_view->font());
        break;
    case Tone::error:
        drawText(painter, content, words, selected ? text : Theme::destructive(), m_view->font());
        break;
    }
    painter->restore();
}

} // namespace nbr
