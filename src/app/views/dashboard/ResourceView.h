#pragma once

#include "time/TimeDisplay.h"
#include "values/Resource.h"

#include <QScrollArea>

namespace nbr {

class AppModel;
class PanelCard;
class ResourceLoads;

// The detail pane for one resource: a header naming it and a grid of its panel cards (adaptive
// columns at least 380 wide, 14 apart). Cards start loading only when they scroll into view.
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

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void layoutCards();
    void markCardsOnScreen();

    const Resource m_resource;
    ResourceLoads *m_loads;
    QWidget *m_grid;
    QList<PanelCard *> m_cards;
    int m_columns = 1;
};

} // namespace nbr
