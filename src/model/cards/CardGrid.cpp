#include "cards/CardGrid.h"

#include <algorithm>

namespace nbr::CardGrid {

QRect Layout::cell(int index) const
{
    const int row = index / columns;
    const int column = index % columns;
    return {column * (cardWidth + spacing), row * (cardHeight + spacing), cardWidth, cardHeight};
}

Layout layout(QSize area, int count, const Limits &limits)
{
    Layout grid;
    grid.spacing = limits.spacing;
    const int width = std::max(0, area.width());
    // No empty columns: two cards on a wide screen take half the width each.
    const int fitting = (width + limits.spacing) / (limits.minimumColumnWidth + limits.spacing);
    grid.columns = std::clamp(std::min(fitting, count), 1, std::max(1, limits.maximumColumns));
    grid.cardWidth = std::max(0, (width - (grid.columns - 1) * limits.spacing) / grid.columns);
    grid.rows = (std::max(0, count) + grid.columns - 1) / grid.columns;
    if (grid.rows == 0)
        return grid;
    const int filling = (area.height() - (grid.rows - 1) * limits.spacing) / grid.rows;
    const int tallest = std::max(limits.minimumCardHeight, grid.cardWidth);
    grid.cardHeight = std::clamp(filling, limits.minimumCardHeight, tallest);
    return grid;
}

} // namespace nbr::CardGrid
