#pragma once

#include "values/Clock.h"
#include "values/Comparison.h"
#include "values/TimeWindow.h"
#include "values/WindowPreset.h"

#include <QObject>
#include <QSettings>

#include <chrono>
#include <memory>

namespace nbr {

// The time every chart shows: a preset ending at the model's clock `now`, or a fixed range zoomed
// into, and the past window drawn over it. `now` moves only when told (the slide, a preset, a
// refresh), so every view computes the same window at the same moment.
class TimeRangeModel : public QObject
{
    Q_OBJECT
public:
    // The slide: how often the window moves forward while it follows the clock.
    static constexpr std::chrono::seconds tickInterval{30};

    // `settings` keeps the comparison between launches; without it nothing is remembered.
    TimeRangeModel(Clock clock, std::shared_ptr<QSettings> settings, QObject *parent = nullptr);

    WindowPreset preset() const { return m_preset; }
    // Moves now to the current time, then sets the preset and leaves a zoomed range.
    void setPreset(WindowPreset preset);
    // The preset a previous session chose, taken without moving anything (at start-up).
    void restorePreset(WindowPreset preset) { m_preset = preset; }
    QDateTime now() const { return m_now; }
    void setNow(QDateTime now);
    // Moves now to the current time: the window slides with it.
    void slide() { setNow(m_clock.now()); }
    // The zoomed range when there is one, else the preset's window ending now.
    TimeWindow window() const { return m_range ? *m_range : nbr::window(m_preset, m_now); }
    // A fixed range chosen by dragging across a chart: it does not slide with the clock. Choosing
    // a preset leaves it.
    const std::optional<TimeWindow> &range() const { return m_range; }
    void setRange(std::optional<TimeWindow> range);
    // The past window drawn over the current one (kept in the settings).
    Comparison comparison() const { return m_comparison; }
    // `remember`: kept in the settings for the next launch (not for a one-off report).
    void setComparison(Comparison comparison, bool remember = true);
    // Off, or back to the comparison last chosen (the week before when none was).
    void toggleComparison();

Q_SIGNALS:
    void presetChanged();
    void rangeChanged();
    void comparisonChanged();
    void nowChanged();

private:
    Clock m_clock;
    std::shared_ptr<QSettings> m_settings;
    WindowPreset m_preset = WindowPreset::hours6;
    std::optional<TimeWindow> m_range;
    Comparison m_comparison = Comparison::none;
    QDateTime m_now;
};

} // namespace nbr
