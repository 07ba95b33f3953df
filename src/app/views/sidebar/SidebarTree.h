#pragma once

#include <QTreeView>

namespace nbr {

// The sidebar's list: a tree view whose notes wrap to its width, so a change of width lays the
// rows out again.
class SidebarTree : public QTreeView
{
    Q_OBJECT
public:
    using QTreeView::QTreeView;

    // Lays the rows out on the next turn of the event loop, once for any number of changes
    // (opening many kinds one at a time would lay them out once each).
    void relayoutLater() { scheduleDelayedItemsLayout(); }

protected:
    void resizeEvent(QResizeEvent *event) override;
};

} // namespace nbr
