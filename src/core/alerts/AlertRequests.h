#pragma once

#include "sources/MetricsSource.h"

namespace nbr::AlertRequests {

// The filters the app sends, in the list filter syntax Google documents for alerts.
inline constexpr const char openFilter[] = R"(state="OPEN")";
inline constexpr const char closedFilter[] = R"(state="CLOSED")";

// Google's largest page: an ordinary project's alerts or policies fit on one, so a read is one
// request.
inline constexpr int pageSize = 1000;

// Every open alert of a project (Google lists the newest first), pages followed.
ListRequest openAlerts();
// The alerts closed most recently, one page of them: enough to tell what closed while the app
// was not looking.
ListRequest recentlyClosed(int count = 50);
// The project's alert policies, for their names, severities, conditions and documentation.
ListRequest policies();

} // namespace nbr::AlertRequests
