#pragma once

#include "values/Series.h"
#include "values/TimeWindow.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace nbr {

// Everything one card shows, worked out at one moment from one load state and one window, so no
// text can speak of another window than the one beside it. The card paints it as it is.
struct CardPresentation {
    enum class State { loading, data, empty, error };
    State state = State::loading;

    // The chart area: the chart while loading or with data; otherwise `message`, the error or the
    // note that there is no data. The spinner only while the first series are on their way.
    bool showsChart = true;
    QString message;
    bool showsSpinner = true;
    // What the chart draws and over which window. While a reload is on its way the chart keeps
    // the series it has, over the window they were read for: the new window is drawn once, with
    // its data, not twice (the old line slid, then the new one).
    QList<Series> series;
    QList<Series> past;
    TimeWindow chartWindow;

    // The title row: the first series' value (its latest, or the one at the hovered instant within
    // the window's step) formatted by the panel's unit; "No value here", muted, where the pointer
    // finds none.
    std::optional<double> value;
    QString headline;
    bool headlineMuted = false;
    // Beside the value: the hovered instant as the time axis writes it (with the date where the
    // axis counts days); away from the chart, the step the data is aligned to, explained in the
    // tooltip, and whether the compared past could be read.
    QString caption;
    QString captionTip;
    // The alert at the hovered instant (of the alerts shaded on the chart, the most severe, then
    // the newest): its policy's name, and whether it is still open. Named in the caption and the
    // read-out; empty where none holds the instant.
    QString alert;
    bool alertOpen = false;
    // Beside each series' name in the legend, current series first, then the past: its value, or
    // "—" where it has none.
    QStringList legendValues;
    // For screen readers: the read-out at the hovered instant (empty without one), and the card's
    // summary: the value shown and each series' latest, lowest and highest point; "Loading", the
    // error or the no-data note when there is nothing to show.
    QString readout;
    QString summary;
};

} // namespace nbr
