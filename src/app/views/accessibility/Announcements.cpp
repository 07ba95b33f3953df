#include "views/accessibility/Announcements.h"

#include <QAccessible>

namespace nbr::Announcements {

namespace {
std::function<void(QAccessibleEvent *)> &observer()
{
    static std::function<void(QAccessibleEvent *)> current;
    return current;
}
} // namespace

void announce(QAccessibleEvent *event)
{
    QAccessible::updateAccessibility(event);
    if (observer())
        observer()(event);
}

void setObserver(std::function<void(QAccessibleEvent *)> watcher)
{
    observer() = std::move(watcher);
}

} // namespace nbr::Announcements
