#pragma once

#include "cards/CardGrid.h"
#include "time/TimeDisplay.h"
#include "values/Resource.h"

#include <QScrollArea>

namespace nbr {

class AppModel;
class PanelCard;
class ResourceHeader;
class ResourceLoads;

// The detail pane for one resource: a header naming it and a grid of its panel cards that fills
// the page (one to three columns, cards as tall as the height gives), or one card alone over the
// whole page. Every plot keeps the same room for its value labels, so an instant is at the same x
// in every card of a column. Cards load only while they are on screen.
class ResourceView : public QScrollArea
{
    Q_OBJECT
public:
    static constexpr int minimumColumnWidth = 380;
    static constexpr int gridSpacing = 14;

    ResourceView(AppModel *model, Resource resource, QWidget *parent = nullptr);

    const Resource &resource() const { return m_resource; }
    const QList<PanelCard *> &cards() const { return m_cards; }
    // What the cards show: one load per panel, active while its card is on screen.
    ResourceLoads *loads() const { return m_loads; }
    // "Cloud SQL database · PostgreSQL · my-project-123"
    static QString subtitle(const Resource &resource);
    // The locale and zone every card's times are written in.
    void setTimeDisplay(const TimeDisplay &display);

    // One card alone over the page, or all of them again (Escape from inside the page, too).
    // The card keeps the keyboard's focus.
    void showAlone(PanelCard *card);
    // The panel's card alone; false when the resource has no such panel.
    bool showAlone(const QString &panelID);
    void showAll();
    PanelCard *aloneCard() const;
    // The grid as laid out now (one column and one card while a card is alone).
    const CardGrid::Layout &grid() const { return m_grid; }
    // The room every plot keeps for its value labels: the widest any card needs.
    double sharedGutter() const { return m_sharedGutter; }
    // Where the keyboard goes, in reading order: each card's chart, then its menu button.
    QList<QWidget *> tabStops() const;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void layoutCards();
    // Laid out once the event loop turns: the page's size is known only after the scroll area
    // has laid out its content.
    void layoutSoon();
    void markCardsOnScreen();
    void shareGutter();

    const Resource m_resource;
    ResourceLoads *m_loads;
    ResourceHeader *m_header;
    QWidget *m_gridArea;
    QList<PanelCard *> m_cards;
    CardGrid::Layout m_grid;
    // Never a card gone: the cards are the view's children.
    PanelCard *m_alone = nullptr;
    double m_sharedGutter = 0;
    bool m_layoutPending = false;
};

} // namespace nbr
