#include "views/TimeControl.h"

#include "state/AppModel.h"
#include "views/Icons.h"
#include "views/Theme.h"

#include "time/TimeTexts.h"

#include <QActionGroup>
#include <QMenu>

namespace nbr {

TimeControl::TimeControl(AppModel *model, QWidget *parent)
    : QToolButton(parent)
    , m_model(model)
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
    connect(model, &AppModel::presetChanged, this, &TimeControl::showRange);
    connect(model, &AppModel::rangeChanged, this, &TimeControl::showRange);
    showRange();
}

void TimeControl::showRange()
{
    const QString shown = m_model->range() ? rangeTitle(*m_model->range(), m_display) : title(m_model->preset());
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
