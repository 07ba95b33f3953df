#pragma once

#include <QLabel>

namespace nbr {

// A note in secondary text: wrapped at word boundaries to its real width, at most `maxLines`
// lines, the last one ending in "…" when the text is longer; the whole text is its tooltip.
class NoteLabel : public QLabel
{
    Q_OBJECT
public:
    NoteLabel(QString text, int maxLines, QWidget *parent = nullptr);

    const QString &fullText() const { return m_fullText; }
    bool isElided() const { return m_elided; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // The lines the text takes at a width, the last of them elided past maxLines.
    QStringList linesAt(int width, bool *elided = nullptr) const;
    void relayout();

    QString m_fullText;
    int m_maxLines;
    bool m_elided = false;
};

} // namespace nbr
