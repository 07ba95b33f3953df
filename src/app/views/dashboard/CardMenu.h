#pragma once

class QMenu;
class QPoint;
class QWidget;

namespace nbr {

class AppModel;
class PanelLoad;

// What can be done with one card's data: copy it or save it as CSV, save the chart as a PNG, see
// the query, and (for a real project) open the resource in the Google Cloud console. It works
// from the card's load and grabs the card as any widget: it needs nothing else of the card.
namespace CardMenu {

QMenu *make(QWidget *card, PanelLoad *load, AppModel *model, QWidget *parent);
// Shows the card's menu at a place on screen; it goes away once closed.
void popup(QWidget *card, PanelLoad *load, AppModel *model, const QPoint &at);

} // namespace CardMenu
} // namespace nbr
