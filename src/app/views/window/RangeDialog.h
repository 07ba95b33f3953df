#pragma once

#include "time/TimeDisplay.h"

#include <QDateTime>
#include <QDialog>
#include <QPointer>
#include <QTimeZone>

class QComboBox;
class QDateTimeEdit;
class QDialogButtonBox;
class QLabel;
class QRadioButton;
class QSpinBox;

namespace nbr {

class TimeRangeModel;

// "Custom Range": the last N minutes, hours or days (sliding like a preset), or a fixed range
// from one date and time to another, typed in the zone the window shows. It opens on what is
// shown now, and says why "Show" is disabled while what is typed cannot be shown.
class RangeDialog : public QDialog
{
    Q_OBJECT
public:
    RangeDialog(const TimeRangeModel &time, const TimeDisplay &display, QWidget *parent = nullptr);

    // Shows what was chosen: a preset when the length is one, the length, or the range.
    void applyTo(TimeRangeModel &time) const;
    // Why what is typed cannot be shown; empty when it can.
    QString problem() const;

private:
    void check();
    qint64 lastSeconds() const;

    // Read again at every check: the dialog may stay open while the clock moves on.
    QPointer<const TimeRangeModel> m_time;
    QTimeZone m_zone;
    QRadioButton *m_lastChoice;
    QRadioButton *m_fixedChoice;
    QSpinBox *m_count;
    QComboBox *m_unit;
    QDateTimeEdit *m_from;
    QDateTimeEdit *m_to;
    QLabel *m_zoneName;
    QLabel *m_problem;
    QDialogButtonBox *m_buttons;
};

} // namespace nbr
