#pragma once

#include "time/TimeDisplay.h"

#include <QObject>
#include <QPointer>

class QAction;
class QActionGroup;
class QWidget;

namespace nbr {

class TimeRangeModel;

// Every command on the time shown, as actions kept in step with the model: the range button's
// menu and the window's View menu hold these same actions, so both mark the current choice and
// show the key that does it. The keys work wherever the window's menu bar is.
class TimeActions : public QObject
{
    Q_OBJECT
public:
    TimeActions(TimeRangeModel *time, QObject *parent);

    // One per preset, shortest first (Ctrl+1 …), the current one checked.
    const QList<QAction *> &presets() const { return m_presets; }
    // "Custom Range…": a length of one's own or a range from–to; checked while one is shown.
    QAction *custom() const { return m_custom; }
    // One window length earlier or later (Alt+Left, Alt+Right); later only from a fixed range.
    QAction *stepBack() const { return m_stepBack; }
    QAction *stepForward() const { return m_stepForward; }
    // Stops the window's slide with the clock (checked while paused).
    QAction *pause() const { return m_pause; }
    // The past drawn over the charts: on and off (Ctrl+Shift+C), and which past.
    QAction *compare() const { return m_compare; }
    const QList<QAction *> &comparisons() const { return m_comparisons; }
    // Back from a fixed range to the sliding window (Escape), enabled only while there is one.
    QAction *leaveRange() const { return m_leaveRange; }

    // The zone and locale the custom range is typed in.
    void setTimeDisplay(const TimeDisplay &display) { m_display = display; }
    // The window the custom range's dialog opens over.
    void setDialogParent(QWidget *parent) { m_dialogParent = parent; }

    // "Last 90 minutes", "Last 2 hours", "Last day": a length in the largest unit it fills.
    static QString lengthTitle(qint64 seconds);
    // What the range button says for the time shown now.
    static QString currentTitle(const TimeRangeModel &time, const TimeDisplay &display);

private:
    void showState();
    void chooseCustom();

    TimeRangeModel *m_time;
    TimeDisplay m_display;
    QPointer<QWidget> m_dialogParent;
    QList<QAction *> m_presets;
    QActionGroup *m_presetGroup;
    QAction *m_custom;
    QAction *m_stepBack;
    QAction *m_stepForward;
    QAction *m_pause;
    QAction *m_compare;
    QList<QAction *> m_comparisons;
    QAction *m_leaveRange;
};

} // namespace nbr
