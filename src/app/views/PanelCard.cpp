#include "views/PanelCard.h"

#include "loading/PanelLoad.h"
#include "state/AppModel.h"
#include "views/Accessibility.h"
#include "views/CardMenu.h"
#include "views/ChartMath.h"
#include "views/MetricChart.h"
#include "views/Spinner.h"
#include "views/Theme.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace nbr {

namespace {
constexpr int chartHeight = 150;
}

PanelCard::PanelCard(AppModel *model, Resource resource, PanelTemplate panel, QWidget *parent)
    : QFrame(parent)
    , m_model(model)
    , m_panel(panel)
    , m_load(new PanelLoad(model, std::move(resource), std::move(panel), this))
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
    Theme::setTextColor(m_time, Theme::secondaryText(this));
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
    m_menuButton->setFocusPolicy(Qt::NoFocus);
    auto keepPlace = m_menuButton->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    m_menuButton->setSizePolicy(keepPlace);
    m_menuButton->hide();
    connect(m_menuButton, &QToolButton::clicked, this,
        [this] { CardMenu::popup(this, m_model, m_menuButton->mapToGlobal(QPoint(0, m_menuButton->height()))); });
    titleRow->addWidget(m_menuButton, 0, Qt::AlignTop);
    titleRow->addSpacing(8);
    titleRow->addStretch(1);
    titleRow->addWidget(m_time, 0, Qt::AlignTop);
    titleRow->addSpacing(6);
    titleRow->addWidget(m_value, 0, Qt::AlignTop);
    column->addLayout(titleRow);

    auto *area = new QWidget(this);
    area->setFixedHeight(chartHeight);
    m_area = new QStackedLayout(area);
    m_area->setStackingMode(QStackedLayout::StackAll);
    m_chart = new MetricChart(area);
    m_chart->setObjectName(QStringLiteral("chart"));
    m_chart->setAccessibleName(m_panel.title + QStringLiteral(" chart"));
    m_message = new QLabel(area);
    m_message->setObjectName(QStringLiteral("message"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_message->setContentsMargins(12, 0, 12, 0);
    m_message->setFont(Theme::caption(this));
    Theme::setTextColor(m_message, Theme::secondaryText(this));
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
    column->addWidget(area);

    connect(m_chart, &MetricChart::hoverDateChanged, this, [this](std::optional<QDateTime> date) {
        m_hoverDate = std::move(date);
        refresh();
    });
    // The window slides with the clock: the load follows when its key moves, and the card redraws
    // when its data arrives.
    connect(model, &AppModel::nowChanged, this, &PanelCard::refresh);
    connect(model, &AppModel::presetChanged, this, &PanelCard::refresh);
    connect(m_load, &PanelLoad::changed, this, [this] {
        // One list for the chart, built once per load: the chart recognises it on every redraw.
        m_drawn = m_load->past().isEmpty() ? m_load->series() : m_load->series() + m_load->past();
        refresh();
        updateSummary();
    });
    // Dragging across the chart zooms every card of the resource into that range.
    connect(m_chart, &MetricChart::rangeSelected, this, [this](const QDateTime &from, const QDateTime &to) {
        if (m_model)
            m_model->setRange(TimeWindow{from, to});
    });
    connect(model, &AppModel::rangeChanged, this, &PanelCard::refresh);
    refresh();
    updateSummary();
}

void PanelCard::contextMenuEvent(QContextMenuEvent *event)
{
    CardMenu::popup(this, m_model, event->globalPos());
}

void PanelCard::enterEvent(QEnterEvent *event)
{
    m_menuButton->show();
    QFrame::enterEvent(event);
}

void PanelCard::leaveEvent(QEvent *event)
{
    m_menuButton->hide();
    QFrame::leaveEvent(event);
}

QString PanelCard::stepCaption(int seconds)
{
    return ChartMath::stepText(seconds) + QStringLiteral(" steps");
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

std::optional<double> PanelCard::shownValue() const
{
    if (m_load->series().isEmpty())
        return std::nullopt;
    return valueOf(m_load->series().constFirst());
}

void PanelCard::setOnScreen(bool onScreen)
{
    m_load->setActive(onScreen);
}

void PanelCard::updateSummary()
{
    enum class State { loading, points, empty, failed };
    State state = State::loading;
    QString text;
    if (m_load->error()) {
        state = State::failed;
        text = QStringLiteral("Error: ") + *m_load->error();
    } else if (m_load->hasPoints()) {
        state = State::points;
        QStringList parts;
        if (const auto latest = m_load->series().constFirst().latest())
            parts.append(format(m_panel.unit, latest->value));
        for (const auto &one : m_load->series())
            parts.append(Accessibility::seriesSummary(one, m_panel.unit));
        text = parts.join(QStringLiteral(". "));
    } else if (m_load->isLoading()) {
        text = QStringLiteral("Loading");
    } else {
        state = State::empty;
        text = m_panel.noDataNote.value_or(QStringLiteral("No data in this range"));
    }
    m_summary = text;
    m_chart->setSummary(text);
    if (int(state) != m_summaryState) {
        m_summaryState = int(state);
        QAccessibleEvent changed(this, QAccessible::DescriptionChanged);
        Accessibility::announce(&changed);
    }
}

std::optional<double> PanelCard::valueOf(const Series &series) const
{
    if (!m_hoverDate)
        return series.latest() ? std::optional(series.latest()->value) : std::nullopt;
    const double tolerance = m_model ? m_model->window().alignmentSeconds() : 60;
    const auto near = series.value(*m_hoverDate, tolerance);
    return near ? std::optional(near->value) : std::nullopt;
}

void PanelCard::refresh()
{
    const auto value = shownValue();
    // The row keeps its height and place whatever it shows, so the chart below never jumps.
    const bool noValueHere = !value && m_hoverDate && !m_load->series().isEmpty();
    if (value)
        m_value->setText(format(m_panel.unit, *value));
    else if (noValueHere)
        m_value->setText(QStringLiteral("No value here"));
    else
        m_value->clear();
    // The colour changes only with the kind of text, not on every move of the pointer.
    if (noValueHere != m_valueMuted) {
        m_valueMuted = noValueHere;
        Theme::setTextColor(m_value, noValueHere ? Theme::secondaryText(this) : Theme::primaryText(this));
    }
    // The hovered time as the axis writes it; over days, with the date and hour it needs. Away
    // from the chart, the step the data is aligned to (and whether the past could be read).
    QString time;
    QString timeTip;
    if (m_hoverDate && m_model && ChartMath::showsDays(m_model->window())) {
        time = Accessibility::spokenInstant(*m_hoverDate);
    } else if (m_hoverDate) {
        time = QLocale().toString(m_hoverDate->toLocalTime(), m_chart->axisLabelFormat());
    } else if (m_model && m_load->hasPoints()) {
        // The step of the window drawn, which lags the model's while a reload is on its way.
        const int step = m_chart->window().start.isValid() ? m_chart->window().alignmentSeconds()
                                                           : m_model->window().alignmentSeconds();
        time = stepCaption(step);
        timeTip = QStringLiteral("Each point stands for %1 of data, aligned by the source; another tool "
                                 "aligning differently shows other numbers.")
                      .arg(ChartMath::stepText(step));
        if (m_load->pastError()) {
            time += QStringLiteral(" · the past could not be read");
            timeTip = *m_load->pastError();
        }
    }
    m_time->setText(time);
    m_time->setToolTip(timeTip);
    QStringList legend;
    QStringList pastValues;
    for (qsizetype i = 0; i < m_drawn.size(); ++i) {
        const auto own = valueOf(m_drawn[i]);
        legend.append(own ? format(m_panel.unit, *own) : QStringLiteral("—"));
        if (i >= m_load->series().size() && own)
            pastValues.append(m_drawn[i].name + u' ' + format(m_panel.unit, *own));
    }
    m_chart->setLegendValues(legend);
    // The read-out a screen reader gives for the instant under the pointer or keyboard cursor,
    // with the compared past's values.
    if (m_hoverDate)
        m_chart->setReadout(Accessibility::spokenInstant(*m_hoverDate) + QStringLiteral(": ")
            + (value ? format(m_panel.unit, *value) : QStringLiteral("no value at this time"))
            + (pastValues.isEmpty() ? QString() : QStringLiteral("; ") + pastValues.join(QStringLiteral("; "))));
    else
        m_chart->setReadout(QString());

    if (m_load->error()) {
        m_message->setText(*m_load->error());
        m_message->show();
        m_chart->hide();
    } else if (m_load->hasPoints() || m_load->isLoading()) {
        m_message->hide();
        m_chart->show();
        // While a reload is on its way the chart keeps what it drew: the new window is drawn
        // once, with its data, instead of twice (the old line slid, then the new one).
        const bool reloading = m_load->isLoading() && m_load->hasPoints();
        if (m_model && !reloading)
            m_chart->setData(
                m_drawn, m_panel.unit, m_model->window(), m_load->past().isEmpty() ? -1 : m_load->series().size());
    } else {
        m_message->setText(m_panel.noDataNote.value_or(QStringLiteral("No data in this range")));
        m_message->show();
        m_chart->hide();
    }
    m_spinner->parentWidget()->setVisible(m_load->isLoading() && m_load->series().isEmpty());
    if (m_spinner->parentWidget()->isVisible())
        m_spinner->parentWidget()->raise();
}

} // namespace nbr
