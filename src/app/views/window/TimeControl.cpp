#include "views/window/TimeControl.h"

#include "state/TimeRangeModel.h"
#include "time/TimeTexts.h"
#include "views/style/Icons.h"
#include "views/style/Theme.h"
#include "views/window/TimeActions.h"

#include <QEvent>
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
    menu->setObjectName(QStringLiteral("timeMenu"));
    m_actions = new TimeActions(time, menu);
    m_actions->setDialogParent(this);
    menu->addActions(m_actions->presets());
    menu->addSeparator();
    menu->addAction(m_actions->custom());
    menu->addSeparator();
    menu->addAction(m_actions->stepBack());
    menu->addAction(m_actions->stepForward());
    menu->addAction(m_actions->pause());
    menu->addSeparator();
    menu->addAction(m_actions->compare());
    auto *compare = menu->addMenu(QStringLiteral("Compare with"));
    compare->setObjectName(QStringLiteral("compareWith"));
    compare->addActions(m_actions->comparisons());
    setMenu(menu);
    setFocusPolicy(Qt::StrongFocus);
    connect(time, &TimeRangeModel::presetChanged, this, &TimeControl::showRange);
    connect(time, &TimeRangeModel::rangeChanged, this, &TimeControl::showRange);
    showRange();
}

void TimeControl::showRange()
{
    const QString shown = TimeActions::currentTitle(*m_time, m_display);
    setText(shown);
    setAccessibleName(QStringLiteral("Time range: ") + shown);
}

void TimeControl::setTimeDisplay(TimeDisplay display)
{
    m_display = std::move(display);
    m_actions->setTimeDisplay(m_display);
    showRange();
}

void TimeControl::changeEvent(QEvent *event)
{
    // The clock symbol is tinted with the text: again when light turns dark and back.
    if (event->type() == QEvent::PaletteChange)
        setIcon(Icons::symbol(QStringLiteral("clock"), Theme::primaryText(this)));
    QToolButton::changeEvent(event);
}

QString TimeControl::rangeTitle(const TimeWindow &range, const TimeDisplay &display)
{
    return TimeTexts::range(range, display.locale, display.zone());
}

} // namespace nbr
