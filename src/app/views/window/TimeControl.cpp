#include "views/window/TimeControl.h"

#include "state/TimeRangeModel.h"
#include "views/style/Icons.h"
#include "views/style/Theme.h"

#include "time/TimeTexts.h"

#include <QActionGroup>
#include <QMenu>

namespace nbr {

TimeControl::TimeControl(TimeRangeModel *time, QWidget *parent)
    : QToolButton(parent)
    , m_time(time)
{
    setObjectName(QStringLiteral("timeControl"));
    setIcon(Icons::symbol(QStringLiteral("clock"), Theme::primaryText(this)));
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setPopupMode(QToolButton::InstantPopup);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *menu = new QMenu(this);
    for (const auto preset : allCases<WindowPreset>()) {
        auto *action = menu->addAction(title(preset));
        action->setObjectName(rawValue(preset));
        connect(action, &QAction::triggered, time, [time, preset] { time->setPreset(preset); });
    }
    menu->addSeparator();
    auto *compare = menu->addMenu(QStringLiteral("Compare with"));
    compare->setObjectName(QStringLiteral("compareWith"));
    auto *choices = new QActionGroup(compare);
    for (const auto comparison : allCases<Comparison>()) {
        auto *action = compare->addAction(title(comparison));
        action->setObjectName(rawValue(comparison));
        action->setCheckable(true);
        choices->addAction(action);
        connect(action, &QAction::triggered, time, [time, comparison] { time->setComparison(comparison); });
    }
    const auto showComparison = [choices, time] {
        for (auto *action : choices->actions())
            action->setChecked(action->objectName() == rawValue(time->comparison()));
    };
    connect(time, &TimeRangeModel::comparisonChanged, this, showComparison);
    showComparison();
    setMenu(menu);
    setFocusPolicy(Qt::StrongFocus);
    connect(time, &TimeRangeModel::presetChanged, this, &TimeControl::showRange);
    connect(time, &TimeRangeModel::rangeChanged, this, &TimeControl::showRange);
    showRange();
}

void TimeControl::showRange()
{
    const QString shown = m_time->range() ? rangeTitle(*m_time->range(), m_display) : title(m_time->preset());
    setText(shown);
    setAccessibleName(QStringLiteral("Time range: ") + shown);
}

void TimeControl::setTimeDisplay(TimeDisplay display)
{
    m_display = std::move(display);
    showRange();
}

QString TimeControl::rangeTitle(const TimeWindow &range, const TimeDisplay &display)
{
    return TimeTexts::range(range, display.locale, display.zone());
}

} // namespace nbr
