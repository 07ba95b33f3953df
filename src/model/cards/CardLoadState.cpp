#include "cards/CardLoadState.h"

#include "loading/PanelLoad.h"

#include <algorithm>

namespace nbr {

bool CardLoadState::hasPoints() const
{
    return std::any_of(series.cbegin(), series.cend(), [](const Series &one) { return !one.points.isEmpty(); });
}

CardLoadState CardLoadState::of(const PanelLoad &load)
{
    CardLoadState state;
    state.loading = load.isLoading();
    state.series = load.series();
    state.past = load.past();
    state.error = load.error();
    state.pastError = load.pastError();
    if (load.lastFetch())
        state.fetchedWindow = load.lastFetch()->window;
    return state;
}

} // namespace nbr
