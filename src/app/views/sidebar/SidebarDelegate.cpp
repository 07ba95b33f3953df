#include "views/sidebar/SidebarDelegate.h"

#include "sidebar/SidebarModel.h"
#include "values/ResourceKind.h"
#include "views/style/Icons.h"
#include "views/style/Theme.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QTreeView>
#include <QtMath>

namespace nbr {

namespace {
// A header's room around its content: some air above it to set projects apart.
constexpr int headerTop = 4;
constexpr int headerBottom = 2;
constexpr int headerRight = 6;
constexpr int headerSpacing = 6;
constexpr int busyDiameter = 12;
// A note's text sits this far below its row's top, and its row is this much taller than the text.
constexpr int noteTop = 2;
constexpr int noteExtra = 6;
constexpr int iconSize = 16;
constexpr int rowPadding = 4;
constexpr int markSpacing = 4;

int depthOf(QModelIndex index)
{
    int depth = 0;
    while ((index = index.parent()).isValid())
        ++depth;
    return depth;
}

int kindOf(const QModelIndex &index)
{
    return index.data(SidebarModel::RowKindRole).toInt();
}

// The symbol a one-line row shows before its text; none for a resource.
QString symbolOf(const QModelIndex &index)
{
    switch (kindOf(index)) {
    case SidebarModel::AlertsRow:
        return QStringLiteral("bell");
    case SidebarModel::AllProjectsRow:
        return QStringLiteral("square.grid.2x2");
    case SidebarModel::HealthRow:
        return QStringLiteral("heart.text.square");
    case SidebarModel::GroupRow:
        if (const auto kind = fromRawValue<ResourceKind>(index.data(SidebarModel::ResourceKindRole).toString()))
            return systemImage(*kind);
        return {};
    default:
        return {};
    }
}

QPalette::ColorGroup colorGroupOf(const QStyleOptionViewItem &option)
{
    if (!(option.state & QStyle::State_Enabled))
        return QPalette::Disabled;
    return (option.state & QStyle::State_Active) ? QPalette::Normal : QPalette::Inactive;
}

// A mark's "!": a bar and a dot, drawn rather than set in type so it sits centred at any size.
void paintExclamation(QPainter *painter, const QRectF &box, const QColor &color)
{
    const double width = std::max(1.6, box.width() * 0.16);
    const double x = box.center().x();
    painter->setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap));
    painter->drawLine(QPointF(x, box.top() + box.height() * 0.28), QPointF(x, box.top() + box.height() * 0.58));
    painter->drawPoint(QPointF(x, box.top() + box.height() * 0.76));
}
} // namespace

SidebarDelegate::SidebarDelegate(QTreeView *view)
    : QStyledItemDelegate(view)
    , m_view(view)
{
}

void SidebarDelegate::clearCaches()
{
    m_rowHeight = 0;
    m_headerHeight = 0;
    m_icons.clear();
    m_texts.clear();
    m_notes.clear();
}

int SidebarDelegate::rowHeight() const
{
    if (!m_rowHeight)
        m_rowHeight = std::max(m_view->fontMetrics().height(), iconSize) + rowPadding;
    return m_rowHeight;
}

int SidebarDelegate::headerHeight() const
{
    if (!m_headerHeight)
        m_headerHeight = QFontMetrics(Theme::headline(m_view)).height() + headerTop + headerBottom + 2;
    return m_headerHeight;
}

const QPixmap &SidebarDelegate::icon(const QString &symbol, const QColor &tint, qreal scale) const
{
    const QString key = symbol + u'@' + tint.name() + u'@' + QString::number(scale);
    auto made = m_icons.find(key);
    if (made == m_icons.end())
        made = m_icons.insert(key, symbol.isEmpty() ? QPixmap() : Icons::pixmap(symbol, tint, iconSize, scale));
    return *made;
}

int SidebarDelegate::markSize() const
{
    // As tall as a capital and a half: plain beside the name, never taller than the row.
    return std::min(iconSize, QFontMetrics(m_view->font()).capHeight() * 3 / 2 + 2);
}

const QStaticText &SidebarDelegate::rowText(const QString &text, int width) const
{
    const QString key = QString::number(width) + u'/' + text;
    auto known = m_texts.find(key);
    if (known == m_texts.end()) {
        // Only rows that were in view are kept; a long scroll through many starts again.
        if (m_texts.size() > 4096)
            m_texts.clear();
        const QFontMetrics metrics(m_view->font());
        QStaticText laidOut(metrics.elidedText(text, Qt::ElideRight, width));
        laidOut.setTextFormat(Qt::PlainText);
        laidOut.setPerformanceHint(QStaticText::AggressiveCaching);
        laidOut.prepare(QTransform(), m_view->font());
        known = m_texts.insert(key, laidOut);
    }
    return *known;
}

QSize SidebarDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    switch (index.data(SidebarModel::RowKindRole).toInt()) {
    case SidebarModel::ProjectRow:
        return {0, headerHeight()};
    case SidebarModel::GroupRow:
    case SidebarModel::ResourceRow:
    case SidebarModel::HealthRow:
    case SidebarModel::AlertsRow:
    case SidebarModel::AllProjectsRow:
        return {0, rowHeight()};
    default: {
        const int lines = int(noteLines(index, noteWidth(index)).lines.size());
        return {0, lines * QFontMetrics(Theme::caption(m_view)).lineSpacing() + noteExtra};
    }
    }
}

void SidebarDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    switch (index.data(SidebarModel::RowKindRole).toInt()) {
    case SidebarModel::ProjectRow:
        paintHeader(painter, option, index);
        return;
    case SidebarModel::GroupRow:
    case SidebarModel::ResourceRow:
    case SidebarModel::HealthRow:
    case SidebarModel::AlertsRow:
    case SidebarModel::AllProjectsRow:
        paintRow(painter, option, index);
        return;
    default:
        paintNote(painter, option, index);
        return;
    }
}

SidebarDelegate::HeaderLayout SidebarDelegate::headerLayout(const QRect &row, const QModelIndex &index) const
{
    HeaderLayout layout;
    const QRect content = row.adjusted(0, headerTop, -headerRight, -headerBottom);
    int right = content.right();
    if (index.data(SidebarModel::DiscoveringRole).toBool()) {
        layout.busy = QRect(
            content.right() - busyDiameter + 1, content.center().y() - busyDiameter / 2, busyDiameter, busyDiameter);
        right = layout.busy.left() - headerSpacing;
    }
    // The marks keep their place at the end, an open alert's last, in one column with the marks
    // of the resources and the alerts' count; the name gives way to them.
    const int mark = markSize();
    const auto placeMark = [&](QRect &box) {
        box = QRect(right - mark + 1, content.center().y() - mark / 2, mark, mark);
        right = box.left() - markSpacing;
    };
    if (index.data(SidebarModel::OpenAlertRole).toBool())
        placeMark(layout.alertMark);
    if (index.data(SidebarModel::HealthAttentionRole).toBool())
        placeMark(layout.healthMark);
    // Rounded up: a width rounded down would cut the name's last letter.
    const int nameWidth
        = int(std::ceil(QFontMetricsF(Theme::headline(m_view)).horizontalAdvance(index.data().toString())));
    layout.name
        = QRect(content.left(), content.top(), std::min(nameWidth, right - content.left() + 1), content.height());
    if (index.data(SidebarModel::DemoRole).toBool()) {
        const int left = layout.name.right() + 1 + headerSpacing;
        const int width
            = int(std::ceil(QFontMetricsF(Theme::caption(m_view)).horizontalAdvance(QStringLiteral("demo"))));
        if (left + width - 1 <= right)
            layout.demo = QRect(left, content.top(), width, content.height());
    }
    return layout;
}

SidebarDelegate::RowLayout SidebarDelegate::rowLayout(const QRect &row, const QModelIndex &index) const
{
    RowLayout layout;
    const int margin = m_view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_view) + 1;
    QRect content = row.adjusted(margin, 0, -margin, 0);
    if (!symbolOf(index).isEmpty()) {
        layout.icon = QRect(content.left(), content.top() + (content.height() - iconSize) / 2, iconSize, iconSize);
        content.setLeft(layout.icon.right() + 1 + 2 * margin);
    }
    // Marks and the count end where a project header's marks end, so they line up.
    const int end = row.right() - headerRight;
    const int kind = kindOf(index);
    if (kind == SidebarModel::ResourceRow && index.data(SidebarModel::OpenAlertRole).toBool()) {
        const int mark = markSize();
        layout.alertMark = QRect(end - mark + 1, content.center().y() - mark / 2, mark, mark);
        content.setRight(layout.alertMark.left() - markSpacing);
    } else if (kind == SidebarModel::AlertsRow) {
        if (const int count = index.data(SidebarModel::CountRole).toInt(); count > 0) {
            const QFontMetrics metrics(Theme::caption(m_view));
            const int height = metrics.height() + 2;
            const int width = std::max(height, metrics.horizontalAdvance(QString::number(count)) + height / 2 + 4);
            layout.count = QRect(end - width + 1, content.center().y() - height / 2, width, height);
            content.setRight(layout.count.left() - markSpacing);
        }
    }
    layout.text = content;
    return layout;
}

void SidebarDelegate::paintRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // As the style draws an item view's item, less the general text layout it does for every
    // paint: the background (the highlight when selected), the icon, one line of text, the marks.
    const QStyle *style = m_view->style();
    painter->save();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &option, painter, m_view);
    const RowLayout layout = rowLayout(option.rect, index);
    const auto group = colorGroupOf(option);
    const bool selected = option.state & QStyle::State_Selected;
    if (!layout.icon.isEmpty()) {
        // On the highlight the icon takes the highlighted text's colour, as the text does.
        const QColor tint = selected ? option.palette.color(group, QPalette::HighlightedText) : Theme::systemBlue();
        painter->drawPixmap(layout.icon.topLeft(), icon(symbolOf(index), tint, painter->device()->devicePixelRatioF()));
    }
    painter->setPen(option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    painter->setFont(m_view->font());
    const QFontMetrics metrics(m_view->font());
    painter->drawStaticText(
        QPoint(layout.text.left(), layout.text.top() + (layout.text.height() - metrics.height()) / 2),
        rowText(index.data().toString(), layout.text.width()));
    if (!layout.alertMark.isEmpty())
        paintAlertMark(painter, layout.alertMark);
    if (!layout.count.isEmpty())
        paintCount(painter, layout.count, index.data(SidebarModel::CountRole).toInt());
    paintFocus(painter, option);
    painter->restore();
}

void SidebarDelegate::paintFocus(QPainter *painter, const QStyleOptionViewItem &option)
{
    if (!(option.state & QStyle::State_HasFocus))
        return;
    // Two pixels in the highlight colour around the row; on the highlight itself, in the colour
    // of the text drawn on it, so it shows on a selected row too, in light and dark.
    const auto group = colorGroupOf(option);
    const QColor ring = option.palette.color(
        group, option.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Highlight);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(ring, 2));
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(QRectF(option.rect).adjusted(1.5, 1.5, -1.5, -1.5), 3, 3);
    painter->restore();
}

void SidebarDelegate::paintAlertMark(QPainter *painter, const QRect &box) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(Theme::destructive());
    const QRectF disc = QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5);
    painter->drawEllipse(disc);
    paintExclamation(painter, disc, Qt::white);
    painter->restore();
}

void SidebarDelegate::paintHealthMark(QPainter *painter, const QRect &box) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath triangle;
    triangle.moveTo(area.center().x(), area.top());
    triangle.lineTo(area.right(), area.bottom());
    triangle.lineTo(area.left(), area.bottom());
    triangle.closeSubpath();
    // The orange of warnings; its "!" in black, which reads on it in either theme.
    painter->setPen(QPen(Theme::systemOrange(), 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->setBrush(Theme::systemOrange());
    painter->drawPath(triangle);
    paintExclamation(painter, area.adjusted(0, area.height() * 0.12, 0, 0), Qt::black);
    painter->restore();
}

void SidebarDelegate::paintCount(QPainter *painter, const QRect &box, int count) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(Theme::destructive());
    painter->drawRoundedRect(QRectF(box), box.height() / 2.0, box.height() / 2.0);
    QFont font = Theme::caption(m_view);
    font.setWeight(QFont::DemiBold);
    painter->setFont(font);
    painter->setPen(Qt::white);
    painter->drawText(box, Qt::AlignCenter | Qt::TextSingleLine, QString::number(count));
    painter->restore();
}

void SidebarDelegate::paintHeader(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QStyle *style = m_view->style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &option, painter, m_view);

    const HeaderLayout layout = headerLayout(option.rect, index);
    const auto group = colorGroupOf(option);
    const bool selected = option.state & QStyle::State_Selected;
    painter->save();
    const QFont nameFont = Theme::headline(m_view);
    painter->setFont(nameFont);
    painter->setPen(option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    const QString name
        = QFontMetrics(nameFont).elidedText(index.data().toString(), Qt::ElideRight, layout.name.width());
    painter->drawText(layout.name, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, name);
    if (!layout.demo.isEmpty()) {
        painter->setFont(Theme::caption(m_view));
        painter->setPen(
            selected ? option.palette.color(group, QPalette::HighlightedText) : Theme::tertiaryText(m_view));
        // On the name's baseline, as text set in one line.
        const int baseline = layout.name.top() + (layout.name.height() - QFontMetrics(nameFont).height()) / 2
            + QFontMetrics(nameFont).ascent();
        painter->drawText(QPoint(layout.demo.left(), baseline), QStringLiteral("demo"));
    }
    if (!layout.busy.isEmpty())
        paintBusy(painter, layout.busy);
    if (!layout.alertMark.isEmpty())
        paintAlertMark(painter, layout.alertMark);
    if (!layout.healthMark.isEmpty())
        paintHealthMark(painter, layout.healthMark);
    painter->restore();
    paintFocus(painter, option);
}

void SidebarDelegate::paintBusy(QPainter *painter, const QRect &box) const
{
    painter->setRenderHint(QPainter::Antialiasing);
    const double pen = std::max(1.5, busyDiameter / 8.0);
    const QRectF ring = QRectF(box).adjusted(pen, pen, -pen, -pen);
    const QColor secondary = Theme::secondaryText(m_view);
    QColor track = secondary;
    track.setAlphaF(0.25f);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(track, pen));
    painter->drawEllipse(ring);
    painter->setPen(QPen(secondary, pen, Qt::SolidLine, Qt::RoundCap));
    painter->drawArc(ring, -m_busyAngle * 16, 100 * 16);
}

void SidebarDelegate::paintNote(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    m_view->style()->drawPrimitive(QStyle::PE_PanelItemViewItem, &option, painter, m_view);

    const QFont font = Theme::caption(m_view);
    const int lineSpacing = QFontMetrics(font).lineSpacing();
    painter->save();
    painter->setFont(font);
    painter->setPen(Theme::secondaryText(m_view));
    QRect line(option.rect.left(), option.rect.top() + noteTop, option.rect.width(), lineSpacing);
    for (const auto &text : noteLines(index, option.rect.width()).lines) {
        painter->drawText(line, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
        line.translate(0, lineSpacing);
    }
    painter->restore();
}

int SidebarDelegate::noteWidth(const QModelIndex &index) const
{
    // Rows are indented one step per level, and one more when top rows carry an arrow.
    const int levels = depthOf(index) + (m_view->rootIsDecorated() ? 1 : 0);
    return m_view->viewport()->width() - levels * m_view->indentation();
}

SidebarDelegate::NoteLines SidebarDelegate::noteLines(const QModelIndex &index, int width) const
{
    const QString text = index.data().toString();
    const int maxLines = std::max(1, index.data(SidebarModel::MaxLinesRole).toInt());
    width = std::max(20, width);
    const QString key = QString::number(width) + u'/' + QString::number(maxLines) + u'/' + text;
    if (const auto known = m_notes.constFind(key); known != m_notes.cend())
        return *known;

    const QFont font = Theme::caption(m_view);
    const QFontMetrics metrics(font);
    NoteLines result;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        if (result.lines.size() == maxLines - 1) {
            // The last line allowed takes the rest, cut to the width.
            const QString rest = text.mid(line.textStart());
            const QString shown = metrics.elidedText(rest, Qt::ElideRight, width);
            result.elided = shown != rest;
            result.lines.append(shown);
            break;
        }
        result.lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    if (m_notes.size() > 512) // widths come and go as the sidebar is dragged
        m_notes.clear();
    m_notes.insert(key, result);
    return result;
}

} // namespace nbr
