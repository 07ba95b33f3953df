#include "views/window/TimeControl.h"

#include "state/TimeRangeModel.h"
#include "views/style/Icons.h"
#include "views/style/Theme.h"

#include <QActionGroup>
#include <QLocale>
#include <QMenu>

namespace nbr {

TimeControl::TimeControl(TimeRangeModel *time, QWidget *parent)
    : QToolButton(parent)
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
    const auto showRange = [this, time] {
        const QString shown = time->range() ? rangeTitle(*time->range()) : title(time->preset());
        setText(shown);
        setAccessibleName(QStringLiteral("Time range: ") + shown);
    };
    connect(time, &TimeRangeModel::presetChanged, this, showRange);
    connect(time, &TimeRangeModel::rangeChanged, this, showRange);
    showRange();
}

QString TimeControl::rangeTitle(const TimeWindow &range)
{
    const QLocale locale;
    const QDateTime start = range.start.toLocalTime();
    const QDateTime end = range.end.toLocalTime();
    const QString day = QStringLiteral("MMM d, ");
    const QString time = QStringLiteral("HH:mm");
    return locale.toString(start, day + time) + QStringLiteral(" – ")
        + locale.toString(end, start.date() == end.date() ? time : day + time);
}

} // namespace nbr
