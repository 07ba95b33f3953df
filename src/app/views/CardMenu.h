#pragma once

class QMenu;
class QPoint;
class QWidget;

namespace nbr {

class AppModel;
class PanelCard;

// What can be done with one card's data: copy it or save it as CSV, save the chart as a PNG, see
// the query, and (for a real project) open the resource in the Google Cloud console.
namespace CardMenu {

QMenu *make(PanelCard *card, AppModel *model, QWidget *parent);
// Shows the card's menu at a place on screen; it goes away once closed.
void popup(PanelCard *card, AppModel *model, const QPoint &at);

} // namespace CardMenu
} // namespace nbr
