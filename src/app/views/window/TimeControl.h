#pragma once

#include "time/TimeDisplay.h"
#include "values/TimeWindow.h"

#include <QToolButton>

namespace nbr {

class TimeActions;
class TimeRangeModel;

// The time-range chooser: the clock symbol and the current preset's title, the user's own length
// ("Last 90 minutes") or the fixed range ("Dec 17, 2:05 PM – 2:20 PM UTC"). Its menu marks the
// current choice beside each preset's key and offers a custom range, the steps back and forth,
// the pause and the comparison with the past. Choosing a preset (even the current one) moves the
// model's clock and leaves a fixed range.
class TimeControl : public QToolButton
{
    Q_OBJECT
public:
    explicit TimeControl(TimeRangeModel *time, QWidget *parent = nullptr);

    // The actions of its menu, which the window's View menu holds too.
    TimeActions *timeActions() const { return m_actions; }
    // The locale and zone a fixed range is written (and a custom one typed) in.
    void setTimeDisplay(TimeDisplay display);

    // A fixed range as the control shows it, in the locale's clock and the zone, which it names:
    // the date once when both ends share it.
    static QString rangeTitle(const TimeWindow &range, const TimeDisplay &display = {});

protected:
    void changeEvent(QEvent *event) override;

private:
    void showRange();

    TimeRangeModel *m_time;
    TimeActions *m_actions;
    TimeDisplay m_display;
};

} // namespace nbr
