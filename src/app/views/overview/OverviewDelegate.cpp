#include "views/overview/OverviewDelegate.h"

#include "overview/OverviewTable.h"
#include "values/ResourceKind.h"
#include "views/style/Icons.h"
#include "views/style/Theme.h"

#include <QAbstractProxyModel>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTableView>
#include <QToolTip>

#include <cmath>

namespace nbr {

namespace {
constexpr int padding = 6;
constexpr int iconSize = 16;
constexpr int markSize = 9;
constexpr int rowPadding = 10;

QString reasonOf(const QModelIndex &index)
{
    return index.data(OverviewTable::ReasonRole).toString();
}

void drawText(QPainter *painter, const QRect &area, const QString &text, Qt::Alignment alignment, const QColor &color,
    const QFont &font)
{
    if (text.isEmpty() || area.width() <= 0)
        return;
    painter->setFont(font);
    painter->setPen(color);
    painter->drawText(
        area, int(alignment | Qt::AlignVCenter), QFontMetrics(font).elidedText(text, Qt::ElideRight, area.width()));
}

// The shape says why a row is marked, so the mark reads without its colour.
void drawMark(QPainter *painter, const QRectF &box, const QString &reason, const QColor &color)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(color);
    if (reason == u"alert") {
        painter->drawEllipse(box);
    } else {
        QPainterPath triangle;
        if (reason == u"rise") {
            triangle.moveTo(box.center().x(), box.top());
            triangle.lineTo(box.bottomRight());
            triangle.lineTo(box.bottomLeft());
        } else {
            triangle.moveTo(box.topLeft());
            triangle.lineTo(box.topRight());
            triangle.lineTo(box.center().x(), box.bottom());
        }
        triangle.closeSubpath();
        painter->drawPath(triangle);
    }
    painter->restore();
}
} // namespace

OverviewDelegate::OverviewDelegate(QTableView *view, const OverviewTable *rows)
    : QStyledItemDelegate(view)
    , m_view(view)
    , m_rows(rows)
{
}

QColor OverviewDelegate::alertColor()
{
    return Theme::destructive();
}

QColor OverviewDelegate::changeColor()
{
    return Theme::systemOrange();
}

QRectF OverviewDelegate::lineArea(const QRect &cell)
{
    return QRectF(cell.adjusted(padding, 4, -padding, -4));
}

int OverviewDelegate::rowHeight() const
{
    if (!m_rowHeight)
        m_rowHeight = std::max(m_view->fontMetrics().height(), iconSize) + rowPadding;
    return m_rowHeight;
}

void OverviewDelegate::clearCaches()
{
    m_rowHeight = 0;
    m_icons.clear();
}

const QPixmap &OverviewDelegate::kindIcon(int kind, qreal scale) const
{
    const QString key = QString::number(kind) + u'@' + QString::number(scale);
    auto icon = m_icons.find(key);
    if (icon == m_icons.end())
        icon
            = m_icons.insert(key, Icons::pixmap(systemImage(ResourceKind(kind)), Theme::systemBlue(), iconSize, scale));
    return *icon;
}

QSize OverviewDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const int text = m_view->fontMetrics().horizontalAdvance(index.data().toString());
    return {text + 2 * padding + (index.column() == OverviewTable::StatusColumn ? markSize + padding : 0), rowHeight()};
}

std::pair<QString, QColor> OverviewDelegate::groupNote(const QModelIndex &index, const QColor &secondary) const
{
    const QVariant error = index.data(OverviewTable::ErrorRole);
    if (error.isValid())
        return {error.toString(), Theme::destructive()};
    const QVariant dayBefore = index.data(OverviewTable::DayBeforeErrorRole);
    if (dayBefore.isValid())
        return {QStringLiteral("The day before: ") + dayBefore.toString(), secondary};
    return {};
}

int OverviewDelegate::sourceRow(const QModelIndex &index) const
{
    if (const auto *proxy = qobject_cast<const QAbstractProxyModel *>(index.model()))
        return proxy->mapToSource(index).row();
    return index.model() == m_rows ? index.row() : -1;
}

bool OverviewDelegate::helpEvent(
    QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option, const QModelIndex &index)
{
    // A heading's name shows why its kind could not be read; the whole text, as it may be cut.
    if (event->type() == QEvent::ToolTip && index.column() == OverviewTable::NameColumn
        && index.data(OverviewTable::RowTypeRole).toInt() == int(OverviewRow::Type::group)) {
        const QString note = groupNote(index, {}).first;
        if (!note.isEmpty()) {
            QToolTip::showText(event->globalPos(), note, view->viewport(), option.rect);
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

bool OverviewDelegate::isPending(const QModelIndex &index) const
{
    const auto kind = fromRawValue<ResourceKind>(index.data(OverviewTable::ResourceKindRole).toString());
    if (!kind)
        return false;
    const auto group = m_rows->indexOfGroup(index.data(OverviewTable::ProjectIDRole).toString(), *kind);
    if (!group.isValid())
        return false;
    const auto &heading = m_rows->rowAt(group.row());
    return !heading.answered && !heading.error;
}

void OverviewDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    painter->save();
    if (index.data(OverviewTable::RowTypeRole).toInt() == int(OverviewRow::Type::group))
        paintGroup(painter, option, index);
    else
        paintResource(painter, option, index);
    painter->restore();
}

void OverviewDelegate::paintGroup(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QPalette &palette = option.palette;
    painter->fillRect(option.rect, Theme::over(palette.color(QPalette::Text), 0.07, palette.color(QPalette::Base)));
    const QColor text = palette.color(QPalette::Text);
    const QColor secondary = Theme::over(text, 0.58, palette.color(QPalette::Base));
    QRect content = option.rect.adjusted(padding, 0, -padding, 0);
    switch (index.column()) {
    case OverviewTable::NameColumn: {
        const auto kind = fromRawValue<ResourceKind>(index.data(OverviewTable::ResourceKindRole).toString());
        if (!kind)
            return;
        const QPixmap &icon = kindIcon(int(*kind), painter->device()->devicePixelRatioF());
        painter->drawPixmap(content.left(), content.top() + (content.height() - iconSize) / 2, icon);
        content.setLeft(content.left() + iconSize + padding);
        const QString title = m_showsProject
            ? index.data(OverviewTable::ProjectIDRole).toString() + QStringLiteral(" · ") + pluralName(*kind)
            : pluralName(*kind);
        const QFont bold = Theme::headline(m_view);
        drawText(painter, content, title, Qt::AlignLeft, text, bold);
        // Why the kind (or its day before) could not be read gets the room the name column has.
        const auto [note, noteColor] = groupNote(index, secondary);
        const int used = int(std::ceil(QFontMetricsF(bold).horizontalAdvance(title))) + 2 * padding;
        drawText(painter, content.adjusted(used, 0, 0, 0), note, Qt::AlignLeft, noteColor, m_view->font());
        return;
    }
    case OverviewTable::StatusColumn: {
        if (index.data(OverviewTable::ErrorRole).isValid()) {
            drawText(painter, content, QStringLiteral("Could not be read"), Qt::AlignLeft, Theme::destructive(),
                Theme::headline(m_view));
            return;
        }
        const bool firstAnswer
            = index.data(OverviewTable::LoadingRole).toBool() && !index.data(OverviewTable::AnsweredRole).toBool();
        const int row = sourceRow(index);
        const int unusual = row >= 0 ? m_rows->rowAt(row).unusual : 0;
        const QString status = firstAnswer ? QStringLiteral("Loading…")
            : unusual > 0                  ? QString::number(unusual) + QStringLiteral(" unusual")
                                           : QString();
        drawText(painter, content, status, Qt::AlignLeft, secondary, m_view->font());
        return;
    }
    default:
        // The headlines' names over their columns.
        drawText(painter, content, index.data().toString(), Qt::AlignRight, secondary, Theme::caption(m_view));
        return;
    }
}

void OverviewDelegate::paintResource(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QStyle *style = m_view->style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &option, painter, m_view);
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette &palette = option.palette;
    const auto group = (option.state & QStyle::State_Active) ? QPalette::Normal : QPalette::Inactive;
    const QColor text = palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
    const QColor background = palette.color(group, selected ? QPalette::Highlight : QPalette::Base);
    const QColor faint = Theme::over(text, 0.45, background);
    const QRect content = option.rect.adjusted(padding, 0, -padding, 0);

    switch (index.column()) {
    case OverviewTable::NameColumn: {
        const QString name = index.data().toString();
        drawText(painter, content, name, Qt::AlignLeft, text, m_view->font());
        const QVariant detail = index.data(OverviewTable::DetailRole);
        if (detail.isValid()) {
            const int used = m_view->fontMetrics().horizontalAdvance(name) + padding;
            drawText(painter, content.adjusted(used, 0, 0, 0), detail.toString(), Qt::AlignLeft,
                Theme::over(text, 0.6, background), Theme::caption(m_view));
        }
        return;
    }
    case OverviewTable::StatusColumn:
        paintStatus(painter, option, index, text);
        return;
    case OverviewTable::TrendColumn: {
        if (isPending(index))
            return;
        const QVariant line = index.data(OverviewTable::SparklineRole);
        const auto points = line.value<QList<QPointF>>();
        if (!line.isValid() || !Sparkline::hasLine(points, m_span)) {
            drawText(painter, content, QStringLiteral("—"), Qt::AlignLeft, faint, m_view->font());
            return;
        }
        Sparkline::paint(painter, lineArea(option.rect), points, m_span, selected ? text : QColor(Theme::systemBlue()));
        return;
    }
    default: {
        if (isPending(index))
            return;
        const QString value = index.data().toString();
        const auto alignment = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt()) & Qt::AlignHorizontal_Mask;
        // A missing number is a dash in a fainter colour, so that it never reads as a value.
        drawText(painter, content, value, alignment, value == u"—" ? faint : text, m_view->font());
        return;
    }
    }
}

void OverviewDelegate::paintStatus(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index, const QColor &text) const
{
    const QString reason = reasonOf(index);
    const QString words = index.data().toString();
    if (reason.isEmpty() || words.isEmpty())
        return;
    QRect content = option.rect.adjusted(padding, 0, -padding, 0);
    const QRectF mark(content.left(), content.center().y() - markSize / 2.0 + 0.5, markSize, markSize);
    drawMark(painter, mark, reason, reason == u"alert" ? alertColor() : changeColor());
    content.setLeft(content.left() + markSize + padding);
    drawText(painter, content, words, Qt::AlignLeft, text, Theme::headline(m_view));
}

} // namespace nbr
