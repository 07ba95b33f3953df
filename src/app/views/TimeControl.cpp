#include "views/TimeControl.h"

#include "state/AppModel.h"
#include "views/Icons.h"
#include "views/Theme.h"

#include <QActionGroup>
#include <QLocale>
#include <QMenu>

namespace nbr {

TimeControl::TimeControl(AppModel *model, QWidget *parent)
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
        connect(action, &QAction::triggered, model, [model, preset] { model->setPreset(preset); });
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
        connect(action, &QAction::triggered, model, [model, comparison] { model->setComparison(comparison); });
    }
    const auto showComparison = [choices, model] {
        for (auto *action : choices->actions())
            action->setChecked(action->objectName() == rawValue(model->comparison()));
    };
    connect(model, &AppModel::comparisonChanged, this, showComparison);
    showComparison();
    setMenu(menu);
    setFocusPolicy(Qt::StrongFocus);
    const auto showRange = [this, model] {
        const QString shown = model->range() ? rangeTitle(*model->range()) : title(model->preset());
        setText(shown);
        setAccessibleName(QStringLiteral("Time range: ") + shown);
    };
    connect(model, &AppModel::presetChanged, this, showRange);
    connect(model, &AppModel::rangeChanged, this, showRange);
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
