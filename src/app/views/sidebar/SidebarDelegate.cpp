#include "views/sidebar/SidebarDelegate.h"

#include "sidebar/SidebarModel.h"
#include "values/ResourceKind.h"
#include "views/style/Icons.h"
#include "views/style/Theme.h"

#include <QApplication>
#include <QPainter>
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

int depthOf(QModelIndex index)
{
    int depth = 0;
    while ((index = index.parent()).isValid())
        ++depth;
    return depth;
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

const QPixmap &SidebarDelegate::kindIcon(const QString &kind, qreal scale) const
{
    const QString key = kind + u'@' + QString::number(scale);
    auto icon = m_icons.find(key);
    if (icon == m_icons.end()) {
        const auto known = fromRawValue<ResourceKind>(kind);
        icon = m_icons.insert(
            key, known ? Icons::pixmap(systemImage(*known), Theme::systemBlue(), iconSize, scale) : QPixmap());
    }
    return *icon;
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

void SidebarDelegate::paintRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // As the style draws an item view's item, less the general text layout it does for every
    // paint: the background (the highlight when selected), the kind's icon, one line of text.
    const QStyle *style = m_view->style();
    painter->save();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &option, painter, m_view);
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_view) + 1;
    QRect content = option.rect.adjusted(margin, 0, -margin, 0);
    if (index.data(SidebarModel::RowKindRole).toInt() == SidebarModel::GroupRow) {
        const QPixmap &icon
            = kindIcon(index.data(SidebarModel::ResourceKindRole).toString(), painter->device()->devicePixelRatioF());
        painter->drawPixmap(content.left(), content.top() + (content.height() - iconSize) / 2, icon);
        content.setLeft(content.left() + iconSize + 2 * margin);
    }
    const auto group = !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
        : (option.state & QStyle::State_Active)                ? QPalette::Normal
                                                               : QPalette::Inactive;
    painter->setPen(option.palette.color(
        group, option.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    painter->setFont(m_view->font());
    const QFontMetrics metrics(m_view->font());
    painter->drawStaticText(QPoint(content.left(), content.top() + (content.height() - metrics.height()) / 2),
        rowText(index.data().toString(), content.width()));
    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(option);
        focus.rect = option.rect;
        focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
        focus.backgroundColor = option.palette.color(
            group, option.state & QStyle::State_Selected ? QPalette::Highlight : QPalette::Window);
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, m_view);
    }
    painter->restore();
}

void SidebarDelegate::paintHeader(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QStyle *style = m_view->style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &option, painter, m_view);

    const HeaderLayout layout = headerLayout(option.rect, index);
    painter->save();
    const QFont nameFont = Theme::headline(m_view);
    painter->setFont(nameFont);
    painter->setPen(option.palette.color(QPalette::Text));
    const QString name
        = QFontMetrics(nameFont).elidedText(index.data().toString(), Qt::ElideRight, layout.name.width());
    painter->drawText(layout.name, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, name);
    if (!layout.demo.isEmpty()) {
        painter->setFont(Theme::caption(m_view));
        painter->setPen(Theme::tertiaryText(m_view));
        // On the name's baseline, as text set in one line.
        const int baseline = layout.name.top() + (layout.name.height() - QFontMetrics(nameFont).height()) / 2
            + QFontMetrics(nameFont).ascent();
        painter->drawText(QPoint(layout.demo.left(), baseline), QStringLiteral("demo"));
    }
    if (!layout.busy.isEmpty())
        paintBusy(painter, layout.busy);
    painter->restore();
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
