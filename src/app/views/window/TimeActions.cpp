#include "views/window/TimeActions.h"

#include "state/TimeRangeModel.h"
#include "time/TimeTexts.h"
#include "views/window/RangeDialog.h"

#include <QAction>
#include <QActionGroup>
#include <QWidget>

namespace nbr {

TimeActions::TimeActions(TimeRangeModel *time, QObject *parent)
    : QObject(parent)
    , m_time(time)
    , m_presetGroup(new QActionGroup(this))
{
    // Ctrl+1 … Ctrl+5, in the order of the presets. No preset is checked while a range or a
    // length of the user's own is shown.
    m_presetGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    int number = 1;
    for (const auto preset : allCases<WindowPreset>()) {
        auto *action = new QAction(title(preset), this);
        action->setObjectName(rawValue(preset));
        action->setCheckable(true);
        action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_0 + number++)));
        m_presetGroup->addAction(action);
        // Choosing the current preset again moves the clock, so the action stays checked.
        connect(action, &QAction::triggered, this, [this, preset] {
            m_time->setPreset(preset);
            showState(); // clicking the checked one unchecks it: it is still the one shown
        });
        m_presets.append(action);
    }
    m_custom = new QAction(QStringLiteral("Custom Range…"), this);
    m_custom->setObjectName(QStringLiteral("customRange"));
    m_custom->setCheckable(true);
    connect(m_custom, &QAction::triggered, this, &TimeActions::chooseCustom);

    m_stepBack = new QAction(QStringLiteral("Step Back"), this);
    m_stepBack->setObjectName(QStringLiteral("stepBack"));
    m_stepBack->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Left));
    connect(m_stepBack, &QAction::triggered, time, &TimeRangeModel::stepBack);
    m_stepForward = new QAction(QStringLiteral("Step Forward"), this);
    m_stepForward->setObjectName(QStringLiteral("stepForward"));
    m_stepForward->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Right));
    connect(m_stepForward, &QAction::triggered, time, &TimeRangeModel::stepForward);

    m_pause = new QAction(QStringLiteral("Pause Updates"), this);
    m_pause->setObjectName(QStringLiteral("pauseUpdates"));
    m_pause->setCheckable(true);
    connect(m_pause, &QAction::triggered, time, [time](bool paused) { time->setPaused(paused); });

    m_compare = new QAction(QStringLiteral("Compare with the Past"), this);
    m_compare->setObjectName(QStringLiteral("toggleComparison"));
    m_compare->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    m_compare->setCheckable(true);
    connect(m_compare, &QAction::triggered, time, [time] { time->toggleComparison(); });
    auto *comparisonGroup = new QActionGroup(this);
    for (const auto comparison : allCases<Comparison>()) {
        auto *action = new QAction(title(comparison), this);
        action->setObjectName(rawValue(comparison));
        action->setCheckable(true);
        comparisonGroup->addAction(action);
        connect(action, &QAction::triggered, time, [time, comparison] { time->setComparison(comparison); });
        m_comparisons.append(action);
    }

    m_leaveRange = new QAction(this);
    m_leaveRange->setObjectName(QStringLiteral("leaveRange"));
    // Enabled only while a range is fixed, so Escape is otherwise left to whatever has the focus.
    m_leaveRange->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(m_leaveRange, &QAction::triggered, time, [time] { time->setRange(std::nullopt); });

    for (auto signal : {&TimeRangeModel::presetChanged, &TimeRangeModel::rangeChanged,
             &TimeRangeModel::comparisonChanged, &TimeRangeModel::pausedChanged})
        connect(time, signal, this, &TimeActions::showState);
    showState();
}

void TimeActions::showState()
{
    const bool fixed = m_time->range().has_value();
    const bool ownLength = m_time->lastSeconds().has_value();
    for (int i = 0; i < m_presets.size(); ++i)
        m_presets[i]->setChecked(!fixed && !ownLength && static_cast<WindowPreset>(i) == m_time->preset());
    m_custom->setChecked(fixed || ownLength);
    m_stepForward->setEnabled(m_time->canStepForward());
    m_pause->setChecked(m_time->isPaused());
    m_compare->setChecked(m_time->comparison() != Comparison::none);
    for (auto *action : std::as_const(m_comparisons))
        action->setChecked(action->objectName() == rawValue(m_time->comparison()));
    const QString sliding = ownLength ? lengthTitle(*m_time->lastSeconds()) : title(m_time->preset());
    m_leaveRange->setText(QStringLiteral("Back to ") + sliding);
    m_leaveRange->setEnabled(fixed);
}

void TimeActions::chooseCustom()
{
    // The check mark says what is shown, not what was clicked.
    showState();
    auto *dialog = new RangeDialog(*m_time, m_display, m_dialogParent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &RangeDialog::accepted, m_time, [time = QPointer(m_time), dialog] {
        if (time)
            dialog->applyTo(*time);
    });
    dialog->open();
}

QString TimeActions::lengthTitle(qint64 seconds)
{
    struct Unit {
        qint64 seconds;
        const char *one;
        const char *many;
    };
    static constexpr Unit units[] = {{86400, "day", "days"}, {3600, "hour", "hours"}, {60, "minute", "minutes"}};
    for (const auto &unit : units) {
        if (seconds % unit.seconds != 0)
            continue;
        const qint64 count = seconds / unit.seconds;
        if (count == 1)
            return QStringLiteral("Last ") + QLatin1String(unit.one);
        return QStringLiteral("Last %1 %2").arg(count).arg(QLatin1String(unit.many));
    }
    return QStringLiteral("Last %1 seconds").arg(seconds);
}

QString TimeActions::currentTitle(const TimeRangeModel &time, const TimeDisplay &display)
{
    if (const auto &range = time.range())
        return TimeTexts::range(*range, display.locale, display.zone());
    if (const auto &last = time.lastSeconds())
        return lengthTitle(*last);
    return title(time.preset());
}

} // namespace nbr
