#include "views/window/DetailPages.h"

#include "views/alerts/AlertsPage.h"
#include "views/health/HealthPage.h"
#include "views/overview/OverviewPage.h"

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
    DetailPages pages;
    pages.overview = [](const PageContext &context, QWidget *parent) -> DetailPage * {
        auto *page = new OverviewPage(context.model, context.display, parent);
        page->setProject(context.destination.is(Destination::Kind::allProjects)
                ? std::nullopt
                : std::optional(context.destination.project()));
        return page;
    };
    pages.health
        = [](const PageContext &context, QWidget *parent) -> DetailPage * { return new HealthPage(context, parent); };
    pages.alerts
        = [](const PageContext &context, QWidget *parent) -> DetailPage * { return new AlertsPage(context, parent); };
    return pages;
}

} // namespace nbr
