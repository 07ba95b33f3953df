#include "views/dashboard/ResourceView.h"

#include "loading/ResourceLoads.h"
#include "state/AppModel.h"
#include "templates/Templates.h"
#include "views/chart/MetricChart.h"
#include "views/dashboard/PanelCard.h"
#include "views/style/Icons.h"
#include "views/style/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace nbr {

QString ResourceView::subtitle(const Resource &resource)
{
    QStringList parts{displayName(resource.kind)};
    if (const auto detail = resource.detail())
        parts.append(*detail);
    parts.append(resource.project);
    return parts.join(QStringLiteral(" \u00B7 "));
}

ResourceView::ResourceView(AppModel *model, Resource resource, QWidget *parent)
    : QScrollArea(parent)
    , m_resource(std::move(resource))
    , m_loads(new ResourceLoads(model->time(), model->projects(), m_resource, Templates::panels(m_resource), this))
{
    setObjectName(QStringLiteral("resourceView"));
    // The scrolling page of cards: a screen reader names it after the resource it shows.
    setAccessibleName(m_resource.name + QStringLiteral(", ") + displayName(m_resource.kind));
    setWindowTitle(m_resource.name);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    // A scroll bar only when the cards do not fit.
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Not a tab stop of its own (it could show no focus): the charts are, and the page scrolls to
    // whichever has the focus.
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto *content = new QWidget(this);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(18);

    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    auto *icon = new QLabel(content);
    icon->setObjectName(QStringLiteral("kindIcon"));
    const int iconSize = QFontMetrics(Theme::title(this)).height();
    icon->setPixmap(Icons::pixmap(systemImage(m_resource.kind), Theme::systemBlue(), iconSize, devicePixelRatioF()));
    header->addWidget(icon, 0, Qt::AlignVCenter);
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    auto *name = new QLabel(m_resource.name, content);
    name->setObjectName(QStringLiteral("resourceName"));
    name->setFont(Theme::title2(this));
    auto *sub = new QLabel(subtitle(m_resource), content);
    sub->setObjectName(QStringLiteral("resourceSubtitle"));
    Theme::setTextRole(sub, Theme::TextRole::secondary);
    names->addWidget(name);
    names->addWidget(sub);
    header->addLayout(names);
    header->addStretch(1);
    column->addLayout(header);

    m_grid = new QWidget(content);
    m_grid->setObjectName(QStringLiteral("cardGrid"));
    for (auto *load : m_loads->loads())
        m_cards.append(new PanelCard(model, load, m_grid));
    // One crosshair for the resource: the instant hovered (or chosen from the keyboard) on any
    // card is shown on every card, and leaving clears them all. A chart told an instant it already
    // shows stays quiet, so the cards do not echo one another.
    for (auto *source : std::as_const(m_cards)) {
        connect(source->chart(), &MetricChart::hoverDateChanged, this, [this](std::optional<QDateTime> date) {
            for (auto *card : std::as_const(m_cards))
                card->chart()->setHoverDate(date);
        });
    }
    column->addWidget(m_grid);
    column->addStretch(1);
    setWidget(content);

    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &ResourceView::markCardsOnScreen);
}

void ResourceView::setTimeDisplay(const TimeDisplay &display)
{
    for (auto *card : std::as_const(m_cards))
        card->setTimeDisplay(display);
}

void ResourceView::layoutCards()
{
    const int width = m_grid->width();
    m_columns = std::max(1, (width + gridSpacing) / (minimumColumnWidth + gridSpacing));
    const int cellWidth = (width - (m_columns - 1) * gridSpacing) / m_columns;
    int y = 0;
    for (qsizetype row = 0; row * m_columns < m_cards.size(); ++row) {
        int rowHeight = 0;
        for (int c = 0; c < m_columns && row * m_columns + c < m_cards.size(); ++c)
            rowHeight = std::max(rowHeight, m_cards[row * m_columns + c]->sizeHint().height());
        for (int c = 0; c < m_columns && row * m_columns + c < m_cards.size(); ++c)
            m_cards[row * m_columns + c]->setGeometry(c * (cellWidth + gridSpacing), y, cellWidth, rowHeight);
        y += rowHeight + gridSpacing;
    }
    m_grid->setMinimumHeight(std::max(0, y - gridSpacing));
}

void ResourceView::markCardsOnScreen()
{
    const QRect visible = viewport()->rect();
    // Cards scrolled out of view stop following the clock; they load again when they come back.
    for (auto *card : m_cards) {
        const QRect area(card->mapTo(viewport(), QPoint(0, 0)), card->size());
        card->setOnScreen(isVisible() && area.intersects(visible));
    }
}

void ResourceView::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    // The grid's width is known only after the scroll area has laid out its content.
    QTimer::singleShot(0, this, [this] {
        layoutCards();
        markCardsOnScreen();
    });
}

void ResourceView::hideEvent(QHideEvent *event)
{
    // Hidden or minimised, nothing is drawn or loaded on the clock's ticks; showing the view
    // again brings its cards up to date.
    for (auto *card : std::as_const(m_cards))
        card->setOnScreen(false);
    QScrollArea::hideEvent(event);
}

void ResourceView::showEvent(QShowEvent *event)
{
    QScrollArea::showEvent(event);
    QTimer::singleShot(0, this, [this] {
        layoutCards();
        markCardsOnScreen();
    });
}

} // namespace nbr
