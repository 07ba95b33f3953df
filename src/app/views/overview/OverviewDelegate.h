#pragma once

#include "views/overview/Sparkline.h"

#include <QHash>
#include <QPixmap>
#include <QStyledItemDelegate>

class QTableView;

namespace nbr {

class OverviewTable;

// Draws the overview's cells. A kind's heading is a band across the table: its icon and name,
// the headlines' names above their columns, and in the status column why it could not be read
// (in the destructive colour), that it is loading, or how many of its resources are unusual.
// A resource row shows its name (and detail), its numbers, its line over the window and, when it
// is unusual, a mark whose shape says why (a triangle up or down for a rise or a fall, a disc
// for an open alert) beside the words, so colour is never the only sign. Values of a kind whose
// first answer is still on its way are left blank rather than shown as missing.
class OverviewDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    OverviewDelegate(QTableView *view, const OverviewTable *rows);

    // The time every sparkline is placed on: the window the overview reads.
    void setSpan(Sparkline::Span span) { m_span = span; }
    Sparkline::Span span() const { return m_span; }
    // Whether a kind's heading names its project (when several projects are shown).
    void setShowsProject(bool shows) { m_showsProject = shows; }
    // One height for every row, from the font alone, so laying out thousands of rows measures
    // nothing.
    int rowHeight() const;
    // Forgets what was made for the old font, palette or scale.
    void clearCaches();

    // Where the trend column's line goes inside its cell.
    static QRectF lineArea(const QRect &cell);
    // The colours of the marks: an open alert, an unusual change.
    static QColor alertColor();
    static QColor changeColor();

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
        const QModelIndex &index) override;

private:
    void paintGroup(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    void paintResource(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    void paintStatus(
        QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index, const QColor &text) const;
    // What a heading says after its name: why its kind, or the day before, could not be read.
    std::pair<QString, QColor> groupNote(const QModelIndex &index, const QColor &secondary) const;
    // The row in the overview's table that a shown row stands for.
    int sourceRow(const QModelIndex &index) const;
    // Whether the row's kind has not answered yet and is being read.
    bool isPending(const QModelIndex &index) const;
    const QPixmap &kindIcon(int kind, qreal scale) const;

    QTableView *m_view;
    const OverviewTable *m_rows;
    Sparkline::Span m_span;
    bool m_showsProject = true;
    mutable int m_rowHeight = 0;
    mutable QHash<QString, QPixmap> m_icons; // by kind and scale
};

} // namespace nbr
