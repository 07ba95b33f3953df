#pragma once

#include "values/Series.h"
#include "values/TimeWindow.h"

#include <QList>
#include <QString>

#include <optional>

namespace nbr {

class PanelLoad;

// What a card's load holds at one moment, as a value: what a card's presentation is worked out
// from.
struct CardLoadState {
    // A card that has never loaded counts as loading.
    bool loading = true;
    QList<Series> series;
    // The compared past, moved onto the current window's instants; empty without a comparison.
    QList<Series> past;
    std::optional<QString> error;
    // Why the past could not be read; the present still shows.
    std::optional<QString> pastError;
    // The window the series were read for; none before the first read that succeeded.
    std::optional<TimeWindow> fetchedWindow;

    bool hasPoints() const;

    static CardLoadState of(const PanelLoad &load);
};

} // namespace nbr
