#include "views/window/TimeBar.h"

#include "state/TimeRangeModel.h"
#include "views/style/Icons.h"
#include "views/style/Theme.h"
#include "views/window/TimeActions.h"
#include "views/window/TimeControl.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QToolButton>

namespace nbr {

TimeBar::TimeBar(TimeRangeModel *time, QWidget *parent)
    : QWidget(parent)
    , m_time(time)
{
    setObjectName(QStringLiteral("timeBar"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);

    m_updated = new QLabel(this);
    m_updated->setObjectName(QStringLiteral("updated"));
    m_updated->setFont(Theme::caption(this));
    Theme::setTextRole(m_updated, Theme::TextRole::secondary);
    m_pause = new QToolButton(this);
    m_pause->setObjectName(QStringLiteral("pauseButton"));
    m_pause->setAutoRaise(true);
    connect(m_pause, &QToolButton::clicked, time, [time] { time->setPaused(!time->isPaused()); });

    // Said while a past window is drawn over the charts; a click takes it away.
    m_comparison = new QToolButton(this);
    m_comparison->setObjectName(QStringLiteral("comparisonNote"));
    m_comparison->setAutoRaise(true);
    connect(m_comparison, &QToolButton::clicked, time, [time] { time->setComparison(Comparison::none); });

    m_control = new TimeControl(time, this);
    auto *actions = m_control->timeActions();
    m_leaveRange = new QToolButton(this);
    m_leaveRange->setObjectName(QStringLiteral("leaveRangeButton"));
    m_leaveRange->setDefaultAction(actions->leaveRange());
    m_back = new QToolButton(this);
    m_back->setObjectName(QStringLiteral("stepBackButton"));
    m_back->setDefaultAction(actions->stepBack());
    m_back->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_back->setAutoRaise(true);
    m_forward = new QToolButton(this);
    m_forward->setObjectName(QStringLiteral("stepForwardButton"));
    m_forward->setDefaultAction(actions->stepForward());
    m_forward->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_forward->setAutoRaise(true);
    tintIcons();

    row->addWidget(m_updated);
    row->addWidget(m_pause);
    row->addSpacing(8);
    row->addWidget(m_comparison);
    row->addWidget(m_leaveRange);
    row->addWidget(m_back);
    row->addWidget(m_control);
    row->addWidget(m_forward);

    // The age is told to the second, so the label changes once a second while it is shown.
    m_ageTimer = new QTimer(this);
    m_ageTimer->setInterval(1000);
    connect(m_ageTimer, &QTimer::timeout, this, &TimeBar::showAge);
    for (auto signal :
        {&TimeRangeModel::rangeChanged, &TimeRangeModel::pausedChanged, &TimeRangeModel::comparisonChanged})
        connect(time, signal, this, &TimeBar::showState);
    connect(time, &TimeRangeModel::nowChanged, this, &TimeBar::showAge);
    showState();
}

TimeActions *TimeBar::timeActions() const
{
    return m_control->timeActions();
}

void TimeBar::setTimeDisplay(const TimeDisplay &display)
{
    m_control->setTimeDisplay(display);
}

QList<QWidget *> TimeBar::tabStops() const
{
    return {m_pause, m_comparison, m_leaveRange, m_back, m_control, m_forward};
}

QString TimeBar::updatedText(qint64 seconds)
{
    if (seconds < 5)
        return QStringLiteral("Updated just now");
    if (seconds < 60)
        return QStringLiteral("Updated %1 s ago").arg(seconds);
    if (seconds < 3600)
        return QStringLiteral("Updated %1 min ago").arg(seconds / 60);
    return QStringLiteral("Updated %1 h ago").arg(seconds / 3600);
}

void TimeBar::showState()
{
    // A fixed range does not slide: there is no age to tell and nothing to pause.
    const bool slides = !m_time->range().has_value();
    const bool paused = m_time->isPaused();
    m_updated->setVisible(slides);
    m_pause->setVisible(slides);
    m_pause->setText(paused ? QStringLiteral("Resume") : QStringLiteral("Pause"));
    m_pause->setToolTip(paused ? QStringLiteral("Follow the clock again") : QStringLiteral("Stop the charts sliding"));
    m_pause->setIcon(
        Icons::symbol(paused ? QStringLiteral("play") : QStringLiteral("pause"), Theme::primaryText(this)));
    m_pause->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    const auto comparison = m_time->comparison();
    m_comparison->setVisible(comparison != Comparison::none);
    m_comparison->setText(QStringLiteral("Compared with ") + title(comparison).toLower());
    m_comparison->setToolTip(QStringLiteral("Stop comparing (")
        + timeActions()->compare()->shortcut().toString(QKeySequence::NativeText) + u')');
    m_leaveRange->setVisible(!slides);
    showAge();
}

void TimeBar::showAge()
{
    // Ticks only while there is an age to tell and someone to read it.
    const bool ticking = isVisible() && !m_time->isPaused() && !m_time->range();
    if (!ticking)
        m_ageTimer->stop();
    else if (!m_ageTimer->isActive())
        m_ageTimer->start();
    m_updated->setText(m_time->isPaused()
            ? QStringLiteral("Paused")
            : updatedText(std::max<qint64>(0, m_time->now().secsTo(m_time->currentTime()))));
}

void TimeBar::tintIcons()
{
    const QColor tint = Theme::primaryText(this);
    timeActions()->stepBack()->setIcon(Icons::symbol(QStringLiteral("chevron.left"), tint));
    timeActions()->stepForward()->setIcon(Icons::symbol(QStringLiteral("chevron.right"), tint));
}

void TimeBar::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange) {
        tintIcons();
        showState();
    }
    QWidget::changeEvent(event);
}

void TimeBar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    showAge();
}

void TimeBar::hideEvent(QHideEvent *event)
{
    // Nobody reads the age of a hidden window.
    m_ageTimer->stop();
    QWidget::hideEvent(event);
}

} // namespace nbr
