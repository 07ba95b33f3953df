#pragma once

#include "time/TimeDisplay.h"

#include <QWidget>

class QLabel;
class QTimer;
class QToolButton;

namespace nbr {

class TimeActions;
class TimeControl;
class TimeRangeModel;

// The toolbar's time controls, right to left: the range chooser between its steps back and forth,
// the way back from a fixed range, the comparison when one is drawn, and how long ago the window
// last moved with the pause of its slide.
class TimeBar : public QWidget
{
    Q_OBJECT
public:
    explicit TimeBar(TimeRangeModel *time, QWidget *parent = nullptr);

    TimeControl *control() const { return m_control; }
    TimeActions *timeActions() const;
    void setTimeDisplay(const TimeDisplay &display);
    // The keyboard's stops, left to right.
    QList<QWidget *> tabStops() const;

    // "Updated just now", "Updated 12 s ago", "Updated 3 min ago": how long ago the window moved.
    static QString updatedText(qint64 seconds);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void showState();
    void showAge();
    void tintIcons();

    TimeRangeModel *m_time;
    QLabel *m_updated;
    QToolButton *m_pause;
    QToolButton *m_comparison;
    QToolButton *m_leaveRange;
    QToolButton *m_back;
    TimeControl *m_control;
    QToolButton *m_forward;
    QTimer *m_ageTimer;
};

} // namespace nbr
