#include "views/dashboard/PanelCard.h"

#include "alerts/AlertsModel.h"
#include "loading/PanelLoad.h"
#include "state/AppModel.h"
#include "state/OnCallModels.h"
#include "views/accessibility/Announcements.h"
#include "views/chart/MetricChart.h"
#include "views/dashboard/CardMenu.h"
#include "views/style/Spinner.h"
#include "views/style/Theme.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace nbr {

PanelCard::PanelCard(AppModel *model, PanelLoad *load, QWidget *parent)
    : QFrame(parent)
    , m_model(model)
    , m_panel(load->panel())
    , m_presenter(load->panel())
    , m_load(load)
    , m_loadState(CardLoadState::of(*m_load))
{
    setObjectName(QStringLiteral("panelCard.") + m_panel.id);
    setAccessibleName(m_panel.title);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);

    auto *titleRow = new QHBoxLayout;
    m_title = new QLabel(m_panel.title, this);
    m_title->setObjectName(QStringLiteral("title"));
    m_title->setFont(Theme::headline(this));
    m_value = new QLabel(this);
    m_value->setObjectName(QStringLiteral("value"));
    // Desktop UI fonts set digits at equal widths by default, so the number does not jitter.
    m_value->setFont(Theme::title3(this));
    // The hovered instant, in the axis' format, beside the value it belongs to.
    m_time = new QLabel(this);
    m_time->setObjectName(QStringLiteral("time"));
    m_time->setFont(Theme::caption(this));
    Theme::setTextRole(m_time, Theme::TextRole::secondary);
    // Room for a value whether or not one is shown: the row never changes height.
    m_value->setMinimumHeight(QFontMetrics(m_value->font()).height());
    // One baseline for the three: box layouts do not align baselines, so each label is pushed down
    // from the row's top by the difference of its font's ascent from the value's.
    const int valueAscent = QFontMetrics(m_value->font()).ascent();
    for (auto *label : {m_title, m_time}) {
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setContentsMargins(0, std::max(0, valueAscent - QFontMetrics(label->font()).ascent()), 0, 0);
    }
    m_value->setAlignment(Qt::AlignRight | Qt::AlignTop);
    titleRow->addWidget(m_title, 0, Qt::AlignTop);
    // The card's menu, also on right-click: shown while the pointer is over the card.
    m_menuButton = new QToolButton(this);
    m_menuButton->setObjectName(QStringLiteral("cardMenuButton"));
    m_menuButton->setText(QStringLiteral("⋯"));
    m_menuButton->setAccessibleName(m_panel.title + QStringLiteral(" actions"));
    m_menuButton->setAutoRaise(true);
    // Reached by Tab from the chart, while the keyboard is in the card.
    m_menuButton->setFocusPolicy(Qt::TabFocus);
    m_menuButton->installEventFilter(this);
    auto keepPlace = m_menuButton->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    m_menuButton->setSizePolicy(keepPlace);
    m_menuButton->hide();
    connect(m_menuButton, &QToolButton::clicked, this,
        [this] { showMenu(m_menuButton->mapToGlobal(QPoint(0, m_menuButton->height()))); });
    titleRow->addWidget(m_menuButton, 0, Qt::AlignTop);
    titleRow->addSpacing(8);
    titleRow->addStretch(1);
    titleRow->addWidget(m_time, 0, Qt::AlignTop);
    titleRow->addSpacing(6);
    titleRow->addWidget(m_value, 0, Qt::AlignTop);
    column->addLayout(titleRow);

    // The chart takes whatever height the grid gives the card.
    auto *area = new QWidget(this);
    area->setObjectName(QStringLiteral("chartArea"));
    area->setMinimumHeight(minimumChartHeight);
    area->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_area = new QStackedLayout(area);
    m_area->setStackingMode(QStackedLayout::StackAll);
    m_chart = new MetricChart(area);
    m_chart->setObjectName(QStringLiteral("chart"));
    m_chart->setAccessibleName(m_panel.title + QStringLiteral(" chart"));
    m_chart->installEventFilter(this);
    // What a screen reader hears for any point: the read-out there, as the card words it.
    m_chart->setReadoutAt([this](const QDateTime &at) {
        return m_model ? m_presenter.present(m_loadState, m_model->time()->window(), at).readout : QString();
    });
    m_message = new QLabel(area);
    m_message->setObjectName(QStringLiteral("message"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_message->setContentsMargins(12, 0, 12, 0);
    m_message->setFont(Theme::caption(this));
    Theme::setTextRole(m_message, Theme::TextRole::secondary);
    auto *spinnerHolder = new QWidget(area);
    spinnerHolder->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *spinnerLayout = new QHBoxLayout(spinnerHolder);
    m_spinner = new Spinner(18, spinnerHolder);
    m_spinner->setObjectName(QStringLiteral("spinner"));
    m_spinner->setAccessibleName(QStringLiteral("Loading"));
    spinnerLayout->addWidget(m_spinner, 0, Qt::AlignCenter);
    m_area->addWidget(spinnerHolder);
    m_area->addWidget(m_message);
    m_area->addWidget(m_chart);
    column->addWidget(area, 1);

    connect(m_chart, &MetricChart::hoverDateChanged, this, [this](std::optional<QDateTime> date) {
        m_hoverDate = std::move(date);
        refresh();
    });
    // The window slides with the clock: the load follows when its key moves, and the card redraws
    // when its data arrives.
    connect(model->time(), &TimeRangeModel::nowChanged, this, &PanelCard::refresh);
    connect(model->time(), &TimeRangeModel::presetChanged, this, &PanelCard::refresh);
    connect(m_load, &PanelLoad::changed, this, [this] {
        m_loadState = CardLoadState::of(*m_load);
        refresh();
    });
    // Dragging across the chart zooms every card of the resource into that range.
    connect(m_chart, &MetricChart::rangeSelected, this, [this](const QDateTime &from, const QDateTime &to) {
        if (m_model)
            m_model->time()->setRange(TimeWindow{from, to});
    });
    connect(model->time(), &TimeRangeModel::rangeChanged, this, &PanelCard::refresh);
    // The resource's alerts follow their reads and every move of the window.
    connect(model->onCall()->alerts(), &AlertsModel::alertsChanged, this, &PanelCard::updateAlerts);
    for (auto signal : {&TimeRangeModel::nowChanged, &TimeRangeModel::presetChanged, &TimeRangeModel::rangeChanged})
        connect(model->time(), signal, this, &PanelCard::updateAlerts);
    updateAlerts();
    refresh();
}

void PanelCard::updateAlerts()
{
    // A chart of an objective or an uptime check belongs to no resource: no alert spans on it.
    if (!m_model || !m_load->resource())
        return;
    QStringList metrics;
    for (const auto &series : m_panel.series)
        metrics.append(series.query.metricType);
    auto spans = m_model->onCall()->alerts()->spans(m_load->resource()->id(), m_model->time()->window(), metrics);
    if (spans == m_alertSpans)
        return;
    m_alertSpans = std::move(spans);
    m_chart->setAlertSpans(m_alertSpans);
    refresh();
}

void PanelCard::showMenu(const QPoint &at)
{
    auto *menu = CardMenu::make(this, m_load, m_model, this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    auto *alone = new QAction(m_alone ? QStringLiteral("Show All Cards") : QStringLiteral("Show Alone"), menu);
    alone->setObjectName(QStringLiteral("showAlone"));
    alone->setShortcut(m_alone ? QKeySequence(Qt::Key_Escape) : QKeySequence(Qt::Key_Return));
    // Written beside the entry, not a shortcut of the menu's own: the card takes the keys.
    alone->setShortcutContext(Qt::WidgetShortcut);
    connect(alone, &QAction::triggered, this, &PanelCard::aloneToggleRequested);
    const auto existing = menu->actions();
    menu->insertAction(existing.isEmpty() ? nullptr : existing.constFirst(), alone);
    menu->insertSeparator(existing.isEmpty() ? nullptr : existing.constFirst());
    menu->popup(at);
}

int PanelCard::heightFor(int chartHeight) const
{
    // The margins, the title row and the gap below it, then the chart.
    const auto *column = layout();
    const QMargins margins = column->contentsMargins();
    return margins.top() + column->itemAt(0)->sizeHint().height() + column->spacing() + chartHeight + margins.bottom();
}

void PanelCard::contextMenuEvent(QContextMenuEvent *event)
{
    // From the keyboard (the menu key) it opens where the ⋯ button is.
    const QPoint at = event->reason() == QContextMenuEvent::Keyboard
        ? mapToGlobal(m_menuButton->geometry().bottomLeft())
        : event->globalPos();
    showMenu(at);
}

void PanelCard::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
        showMenu(mapToGlobal(m_menuButton->geometry().bottomLeft()));
        return;
    }
    // Return on the chart shows the card alone (on the ⋯ button it is the button's).
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_chart->hasFocus() && !m_alone) {
        Q_EMIT aloneToggleRequested();
        return;
    }
    QFrame::keyPressEvent(event);
}

void PanelCard::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QFrame::mouseDoubleClickEvent(event);
        return;
    }
    Q_EMIT aloneToggleRequested();
}

bool PanelCard::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
        showMenuButton();
    return QFrame::eventFilter(watched, event);
}

void PanelCard::showMenuButton()
{
    // Focus moves before FocusOut is told: the button stays while the keyboard goes to it.
    m_menuButton->setVisible(m_hovered || m_chart->hasFocus() || m_menuButton->hasFocus());
}

void PanelCard::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    showMenuButton();
    QFrame::enterEvent(event);
}

void PanelCard::leaveEvent(QEvent *event)
{
    m_hovered = false;
    showMenuButton();
    QFrame::leaveEvent(event);
}

void PanelCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    painter.fillPath(shape, Theme::controlBackground(this));
    painter.setPen(QPen(Theme::separator(this), 1));
    painter.drawPath(shape);
}

void PanelCard::setOnScreen(bool onScreen)
{
    m_load->setActive(onScreen);
}

void PanelCard::setTimeDisplay(const TimeDisplay &display)
{
    m_presenter = CardPresenter(m_panel, display.locale, display.zone());
    m_chart->setTimeDisplay(display);
    refresh();
}

void PanelCard::refresh()
{
    // Without the model there is no window to show.
    if (m_model)
        paintPresentation(m_presenter.present(m_loadState, m_model->time()->window(), m_hoverDate, m_alertSpans));
}

void PanelCard::paintPresentation(const CardPresentation &shown)
{
    m_value->setText(shown.headline);
    // The colour changes only with the kind of text, not on every move of the pointer.
    if (shown.headlineMuted != m_headlineMuted) {
        m_headlineMuted = shown.headlineMuted;
        Theme::setTextRole(m_value, m_headlineMuted ? Theme::TextRole::secondary : Theme::TextRole::primary);
    }
    m_time->setText(shown.caption);
    m_time->setToolTip(shown.captionTip);

    if (shown.showsChart) {
        m_message->hide();
        m_chart->show();
        m_chart->setData(shown.series, m_panel.unit, shown.chartWindow, shown.past);
    } else {
        m_message->setText(shown.message);
        m_message->show();
        m_chart->hide();
    }
    m_chart->setLegendValues(shown.legendValues);
    m_chart->setSummary(shown.summary);
    m_chart->setReadout(shown.readout);
    m_spinner->parentWidget()->setVisible(shown.showsSpinner);
    if (shown.showsSpinner)
        m_spinner->parentWidget()->raise();

    m_shown = shown;
    // Announced when the card's state changes (loading, data, no data, error), not on every
    // reload of the sliding window.
    if (m_announcedState != shown.state) {
        m_announcedState = shown.state;
        QAccessibleEvent changed(this, QAccessible::DescriptionChanged);
        Announcements::announce(&changed);
    }
}

} // namespace nbr
