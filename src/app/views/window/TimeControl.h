#pragma once

#include "values/TimeWindow.h"

#include <QToolButton>

namespace nbr {

class TimeRangeModel;

// The time-range chooser: the clock symbol and the current preset's title, or the zoomed range
// ("Dec 17, 14:05 – 14:20"); its menu lists every preset and the comparison with the past.
// Choosing a preset (even the current one) moves the model's clock and leaves a zoomed range.
class TimeControl : public QToolButton
{
    Q_OBJECT
public:
    explicit TimeControl(TimeRangeModel *time, QWidget *parent = nullptr);

    // A fixed range as the control shows it, in local time: the date once when both ends share it.
    static QString rangeTitle(const TimeWindow &range);
};

} // namespace nbr
