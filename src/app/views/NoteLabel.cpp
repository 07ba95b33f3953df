#include "views/NoteLabel.h"

#include "views/Theme.h"

#include <QTextLayout>

namespace nbr {

NoteLabel::NoteLabel(QString text, int maxLines, QWidget *parent)
    : QLabel(parent)
    , m_fullText(std::move(text))
    , m_maxLines(std::max(1, maxLines))
{
    setFont(Theme::caption(parent));
    Theme::setTextColor(this, Theme::secondaryText(parent));
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setTextFormat(Qt::PlainText);
    setToolTip(m_fullText);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    relayout();
}

QStringList NoteLabel::linesAt(int width, bool *elided) const
{
    QStringList lines;
    QTextLayout layout(m_fullText, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    bool cut = false;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(std::max(20, width));
        if (lines.size() == m_maxLines - 1) {
            // The last line allowed takes the rest, elided to the width.
            const QString rest = m_fullText.mid(line.textStart());
            const QString shown = fontMetrics().elidedText(rest, Qt::ElideRight, std::max(20, width));
            cut = shown != rest;
            lines.append(shown);
            break;
        }
        lines.append(m_fullText.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    if (elided)
        *elided = cut;
    return lines;
}

int NoteLabel::heightForWidth(int width) const
{
    const int margins = contentsMargins().left() + contentsMargins().right();
    return int(linesAt(width - margins).size()) * fontMetrics().lineSpacing() + 2;
}

void NoteLabel::relayout()
{
    const int width = contentsRect().width() > 0 ? contentsRect().width() : 180;
    bool elided = false;
    const auto lines = linesAt(width, &elided);
    m_elided = elided;
    setText(lines.join(u'\n'));
}

void NoteLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    relayout();
}

void NoteLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        relayout();
}

} // namespace nbr
