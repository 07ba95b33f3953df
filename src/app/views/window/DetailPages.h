#pragma once

#include "views/window/DetailPage.h"

#include <functional>

namespace nbr {

// How each page of the detail pane is made: one maker per kind of page, all set in one place
// (standard()). A page not made yet (an empty maker) shows as "not in this build" instead.
struct DetailPages {
    using Make = std::function<DetailPage *(const PageContext &context, QWidget *parent)>;

    // A project's overview ("<project>") and the overview of every project ("@all"): the
    // context's destination says which.
    Make overview;
    // A project's service health ("<project>/health").
    Make health;
    // The open alerts of every project ("@alerts").
    Make alerts;

    // The maker for a destination's page; empty for a resource (the charts) and for pages not
    // made yet.
    const Make &forDestination(const Destination &destination) const;

    // The app's pages.
    static DetailPages standard();
};

} // namespace nbr
