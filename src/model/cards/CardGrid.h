#pragma once

#include <QRect>
#include <QSize>

// Where the cards of a resource go: as many columns as the width gives (one to three), and cards
// as tall as the height gives, so a large window is filled rather than left half empty.
namespace nbr::CardGrid {

struct Limits {
    // Narrower columns are not made: their charts would crowd their labels.
    int minimumColumnWidth = 380;
    int maximumColumns = 3;
    int spacing = 14;
    // A card is never shorter than this (the page scrolls instead), nor taller than it is wide:
    // a plot taller than that no longer reads better, it only stretches the lines.
    int minimumCardHeight = 200;
};

struct Layout {
    int columns = 1;
    int rows = 0;
    int cardWidth = 0;
    int cardHeight = 0;
    int spacing = 14;

    // The grid's whole height: what the page scrolls over when it does not fit.
    int height() const { return rows > 0 ? rows * cardHeight + (rows - 1) * spacing : 0; }
    // The place of the card at `index`, row by row, left to right.
    QRect cell(int index) const;

    friend bool operator==(const Layout &, const Layout &) = default;
};

// The grid for `count` cards in `area` (the width they share, and the height they fill when they
// can).
Layout layout(QSize area, int count, const Limits &limits = {});

} // namespace nbr::CardGrid
