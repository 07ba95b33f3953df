#pragma once

#include "time/TimeDisplay.h"
#include "values/TimeWindow.h"

#include <QToolButton>

namespace nbr {

class TimeRangeModel;

// The time-range chooser: the clock symbol and the current preset's title, or the zoomed range
// ("Dec 17, 2:05 PM – 2:20 PM UTC"); its menu lists every preset and the comparison with the past.
// Choosing a preset (even the current one) moves the model's clock and leaves a zoomed range.
class TimeControl : public QToolButton
{
    Q_OBJECT
public:
    explicit TimeControl(TimeRangeModel *time, QWidget *parent = nullptr);

    // The locale and zone a zoomed range is written in.
    void setTimeDisplay(TimeDisplay display);

    // A fixed range as the control shows it, in the locale's clock and the zone, which it names:
    // the date once when both ends share it.
    static QString rangeTitle(const TimeWindow &range, const TimeDisplay &display = {});

private:
    void showRange();

    TimeRangeModel *m_time;
    TimeDisplay m_display;
};

} // namespace nbr
