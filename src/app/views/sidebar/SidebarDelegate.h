#pragma once

#include <QHash>
#include <QPixmap>
#include <QStaticText>
#include <QStyledItemDelegate>

class QTreeView;

namespace nbr {

// Draws the sidebar's rows. "Alerts" and "All projects" show their icon and name, "Alerts" the
// count of open alerts in a red badge while there are any; a project header shows its ID, "demo"
// for the demo project, its marks and a turning arc while its resources are looked for; a note
// shows its text in secondary caption type, wrapped at words to the width it has and cut with "…"
// after its last allowed line; a kind and a project's service health show their icon and name, a
// resource its name on one line and its mark.
//
// Marks never rest on colour alone: an open alert is a red disc with "!", a budget burning fast
// or a failing check an orange triangle with "!", and the rows' accessible texts and tooltips say
// so in words. The row with the keyboard focus carries a ring.
//
// Every row but a note has a height that depends on the font alone, worked out once, so laying
// out the list shapes no text; only notes are measured, and each text once per width.
class SidebarDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit SidebarDelegate(QTreeView *view);

    // Where a project header draws each of its parts, for the header's row rectangle; a part
    // that is not shown has an empty rectangle.
    struct HeaderLayout {
        QRect name;
        QRect demo;
        QRect busy;
        QRect alertMark;
        QRect healthMark;
    };
    HeaderLayout headerLayout(const QRect &row, const QModelIndex &index) const;
    // Where a one-line row (an entry, a kind, a resource, a service health) draws its parts.
    struct RowLayout {
        QRect icon;
        QRect text;
        QRect alertMark; // a resource with an open alert
        QRect count; // "Alerts" while any is open
    };
    RowLayout rowLayout(const QRect &row, const QModelIndex &index) const;

    struct NoteLines {
        QStringList lines;
        bool elided = false;
    };
    // The lines a note row shows at a width.
    NoteLines noteLines(const QModelIndex &index, int width) const;
    // The width a note row's text has in the view as it is now.
    int noteWidth(const QModelIndex &index) const;

    // The busy arc's turn, in degrees; the view turns it while a discovery runs.
    void setBusyAngle(int degrees) { m_busyAngle = degrees; }
    // Forgets sizes and pictures made for the old font, palette or scale.
    void clearCaches();

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    void paintRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    void paintHeader(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    void paintNote(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    void paintBusy(QPainter *painter, const QRect &box) const;
    void paintAlertMark(QPainter *painter, const QRect &box) const;
    void paintHealthMark(QPainter *painter, const QRect &box) const;
    void paintCount(QPainter *painter, const QRect &box, int count) const;
    // The ring around the row that has the keyboard focus.
    static void paintFocus(QPainter *painter, const QStyleOptionViewItem &option);
    int markSize() const;
    int rowHeight() const;
    int headerHeight() const;
    // A symbol at the icon size, in a colour, made once.
    const QPixmap &icon(const QString &symbol, const QColor &tint, qreal scale) const;
    // A row's text cut to a width, laid out once: painting it again shapes nothing.
    const QStaticText &rowText(const QString &text, int width) const;

    QTreeView *m_view;
    int m_busyAngle = 0;
    mutable int m_rowHeight = 0;
    mutable int m_headerHeight = 0;
    mutable QHash<QString, QPixmap> m_icons; // by symbol, colour and scale
    mutable QHash<QString, QStaticText> m_texts; // by width and text
    mutable QHash<QString, NoteLines> m_notes; // by width, line limit and text
};

} // namespace nbr
