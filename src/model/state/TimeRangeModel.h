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

// The time every chart shows: a preset (or a length of the user's own) ending at the model's clock
// `now`, or a fixed range, and the past window drawn over it. `now` moves only when told (the
// slide, a preset, a refresh), so every view computes the same window at the same moment.
class TimeRangeModel : public QObject
{
    Q_OBJECT
public:
    // The slide: how often the window moves forward while it follows the clock.
    static constexpr std::chrono::seconds tickInterval{30};
    // The shortest range or length anyone can choose.
    static constexpr qint64 shortestSeconds = 60;

    // `settings` keeps the comparison between launches; without it nothing is remembered.
    TimeRangeModel(Clock clock, std::shared_ptr<QSettings> settings, QObject *parent = nullptr);

    WindowPreset preset() const { return m_preset; }
    // Moves now to the current time, then sets the preset and leaves a fixed range or a length of
    // the user's own.
    void setPreset(WindowPreset preset);
    // The preset a previous session chose, taken without moving anything (at start-up).
    void restorePreset(WindowPreset preset) { m_preset = preset; }
    // "Last N minutes/hours/days": a window of this many seconds (at least a minute) that slides
    // like a preset's. Moves now to the current time and leaves a fixed range; a preset leaves it.
    const std::optional<qint64> &lastSeconds() const { return m_lastSeconds; }
    void setLastSeconds(qint64 seconds);
    // The length of the window that slides: the user's own, else the preset's.
    qint64 slidingSeconds() const;
    QDateTime now() const { return m_now; }
    void setNow(QDateTime now);
    // What the clock says: how long ago the window last moved is the difference.
    QDateTime currentTime() const { return m_clock.now(); }
    // Moves now to the current time: the window slides with it (asked for: a refresh, even while
    // paused).
    void slide() { setNow(m_clock.now()); }
    // The clock's turn: the window slides unless the slide is paused.
    void follow();
    // A paused window stays where it is on the clock's turns; resuming brings it up to date at once.
    bool isPaused() const { return m_paused; }
    void setPaused(bool paused);
    // The fixed range when there is one, else the sliding window ending now.
    TimeWindow window() const;
    // A fixed range (dragged across a chart, typed in, or stepped to): it does not slide with the
    // clock. Choosing a preset or a length leaves it.
    const std::optional<TimeWindow> &range() const { return m_range; }
    void setRange(std::optional<TimeWindow> range);
    // The window one length earlier, as a fixed range.
    void stepBack();
    // One length later; a step that reaches the present follows the clock again (the sliding
    // window when the length is the sliding one's, else the range ending now). Only from a range.
    void stepForward();
    bool canStepForward() const { return m_range.has_value(); }
    // The past window drawn over the current one (kept in the settings).
    Comparison comparison() const { return m_comparison; }
    // `remember`: kept in the settings for the next launch (not for a one-off report).
    void setComparison(Comparison comparison, bool remember = true);
    // Off, or back to the comparison last chosen (the week before when none was).
    void toggleComparison();

Q_SIGNALS:
    // The sliding window's length changed: another preset, or a length of the user's own.
    void presetChanged();
    void rangeChanged();
    void comparisonChanged();
    void nowChanged();
    void pausedChanged();

private:
    // Moves now to the current time and sets what slides, all before anyone hears of any of it, so
    // a card sees one new window, not the old range at the new time on the way.
    void setSliding(WindowPreset preset, std::optional<qint64> lastSeconds);

    Clock m_clock;
    std::shared_ptr<QSettings> m_settings;
    WindowPreset m_preset = WindowPreset::hours6;
    std::optional<qint64> m_lastSeconds;
    std::optional<TimeWindow> m_range;
    Comparison m_comparison = Comparison::none;
    QDateTime m_now;
    bool m_paused = false;
};

} // namespace nbr
