#pragma once

#include <QHash>
#include <QPixmap>
#include <QStyledItemDelegate>

class QTableView;

namespace nbr {

// Draws the overview's service-health lines as its kind headings are drawn: a band across the
// table with an icon and a bold name, here the project's service health, then what its objectives
// and its uptime checks say. Something wrong has a mark whose shape says what (a diamond for a
// budget burning fast or spent, a square for a check failing somewhere) beside bold words, so
// colour is never the only sign; nothing wrong is a hollow ring beside plain words. A refusal or
// a part with nothing set up is said quietly, a part that could not be read in the destructive
// colour. A line can be selected: it opens the project's service health.
class OverviewHealthDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit OverviewHealthDelegate(QTableView *view);

    // One height for every line, the overview's row height.
    int rowHeight() const;
    // Forgets what was made for the old font, palette or scale.
    void clearCaches();

    // The colours of the marks: a budget burning fast or a check partly failing, a budget spent
    // or a check failing.
    static QColor warningColor();
    static QColor badColor();

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    const QPixmap &icon(qreal scale) const;

    QTableView *m_view;
    mutable int m_rowHeight = 0;
    mutable QHash<qreal, QPixmap> m_icons;
};

} // namespace nbr
