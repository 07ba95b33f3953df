#include "views/sidebar/SidebarTree.h"

#include <QResizeEvent>

namespace nbr {

void SidebarTree::resizeEvent(QResizeEvent *event)
{
    QTreeView::resizeEvent(event);
    if (event->size().width() != event->oldSize().width())
        relayoutLater();
}

} // namespace nbr
