#include "views/window/DetailPages.h"

namespace nbr {

const DetailPages::Make &DetailPages::forDestination(const Destination &destination) const
{
    static const Make none;
    switch (destination.kind()) {
    case Destination::Kind::project:
    case Destination::Kind::allProjects:
        return overview;
    case Destination::Kind::health:
        return health;
    case Destination::Kind::alerts:
        return alerts;
    case Destination::Kind::resource:
        break;
    }
    return none;
}

DetailPages DetailPages::standard()
{
    // One line per page, e.g.
    //     pages.alerts = [](const PageContext &context, QWidget *parent) { return new AlertsPage(context, parent); };
    DetailPages pages;
    return pages;
}

} // namespace nbr
