#include "views/dashboard/ResourceView.h"

#include "loading/ResourceLoads.h"
#include "state/AppModel.h"
#include "templates/Templates.h"
#include "views/chart/MetricChart.h"
#include "views/dashboard/PanelCard.h"
#include "views/dashboard/ResourceHeader.h"

#include <QKeyEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace nbr {

namespace {
constexpr int pageMargin = 20;
constexpr int headerSpacing = 18;
} // namespace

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
    column->setContentsMargins(pageMargin, pageMargin, pageMargin, pageMargin);
    column->setSpacing(headerSpacing);
    m_header = new ResourceHeader(m_resource, subtitle(m_resource), content);
    m_header->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    column->addWidget(m_header);

    m_gridArea = new QWidget(content);
    m_gridArea->setObjectName(QStringLiteral("cardGrid"));
    // Its width changes when the scroll bar comes or goes, not only with the view's.
    m_gridArea->installEventFilter(this);
    for (auto *load : m_loads->loads()) {
        auto *card = new PanelCard(model, load, m_gridArea);
        m_cards.append(card);
        connect(card, &PanelCard::aloneToggleRequested, this, [this, card] {
            if (m_alone == card)
                showAll();
            else
                showAlone(card);
        });
        connect(card->chart(), &MetricChart::ownGutterChanged, this, &ResourceView::shareGutter);
    }
    // One crosshair for the resource: the instant hovered (or chosen from the keyboard) on any
    // card is shown on every card, and leaving clears them all. A chart told an instant it already
    // shows stays quiet, so the cards do not echo one another.
    for (auto *source : std::as_const(m_cards)) {
        connect(source->chart(), &MetricChart::hoverDateChanged, this, [this](std::optional<QDateTime> date) {
            for (auto *card : std::as_const(m_cards))
                card->chart()->setHoverDate(date);
        });
    }
    column->addWidget(m_gridArea);
    column->addStretch(1);
    setWidget(content);
    shareGutter();

    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &ResourceView::markCardsOnScreen);
}

void ResourceView::setTimeDisplay(const TimeDisplay &display)
{
    for (auto *card : std::as_const(m_cards))
        card->setTimeDisplay(display);
}

QList<QWidget *> ResourceView::tabStops() const
{
    QList<QWidget *> stops;
    for (auto *card : m_cards) {
        stops.append(card->chart());
        stops.append(card->menuButton());
    }
    return stops;
}

void ResourceView::shareGutter()
{
    double widest = 0;
    for (const auto *card : std::as_const(m_cards))
        widest = std::max(widest, card->chart()->ownGutter());
    if (widest == m_sharedGutter)
        return;
    m_sharedGutter = widest;
    for (auto *card : std::as_const(m_cards))
        card->chart()->setSharedGutter(widest);
}

void ResourceView::showAlone(PanelCard *card)
{
    if (!m_cards.contains(card) || m_alone == card)
        return;
    if (m_alone)
        m_alone->setAlone(false);
    m_alone = card;
    card->setAlone(true);
    layoutCards();
    // Escape from inside the page brings the others back.
    card->chart()->setFocus(Qt::OtherFocusReason);
}

bool ResourceView::showAlone(const QString &panelID)
{
    for (auto *card : std::as_const(m_cards)) {
        if (card->panel().id == panelID) {
            showAlone(card);
            return true;
        }
    }
    return false;
}

PanelCard *ResourceView::aloneCard() const
{
    return m_alone;
}

void ResourceView::showAll()
{
    if (!m_alone)
        return;
    auto *card = m_alone;
    m_alone = nullptr;
    card->setAlone(false);
    layoutCards();
    // Back where that card sits among the others.
    ensureWidgetVisible(card);
}

bool ResourceView::event(QEvent *event)
{
    // While a card is alone, Escape inside the page is the page's: no shortcut of the window's
    // takes it first.
    if (event->type() == QEvent::ShortcutOverride && m_alone) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            event->accept();
            return true;
        }
    }
    return QScrollArea::event(event);
}

bool ResourceView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_gridArea && event->type() == QEvent::Resize) {
        const auto *resize = static_cast<QResizeEvent *>(event);
        if (resize->size().width() != resize->oldSize().width())
            layoutSoon();
    }
    return QScrollArea::eventFilter(watched, event);
}

void ResourceView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && m_alone) {
        showAll();
        return;
    }
    QScrollArea::keyPressEvent(event);
}

void ResourceView::layoutCards()
{
    m_layoutPending = false;
    if (m_cards.isEmpty())
        return;
    // What the page gives the grid: its width, and the height below the header.
    const QSize area(m_gridArea->width(), viewport()->height() - 2 * pageMargin - m_header->height() - headerSpacing);
    CardGrid::Limits limits;
    limits.minimumColumnWidth = minimumColumnWidth;
    limits.spacing = gridSpacing;
    limits.minimumCardHeight = m_cards.constFirst()->heightFor(PanelCard::minimumChartHeight);
    if (m_alone) {
        // Alone, the card takes the whole page, however tall.
        m_grid = CardGrid::layout(area, 1, limits);
        m_grid.cardHeight = std::max(area.height(), limits.minimumCardHeight);
        for (auto *card : std::as_const(m_cards)) {
            card->setVisible(card == m_alone);
            if (card == m_alone)
                card->setGeometry(m_grid.cell(0));
        }
    } else {
        m_grid = CardGrid::layout(area, int(m_cards.size()), limits);
        for (int i = 0; i < m_cards.size(); ++i) {
            m_cards[i]->setGeometry(m_grid.cell(i));
            m_cards[i]->setVisible(true);
        }
    }
    m_gridArea->setFixedHeight(m_grid.height());
    // The page's own size follows at once, so the scroll range is right before anything is drawn.
    widget()->layout()->activate();
    markCardsOnScreen();
}

void ResourceView::layoutSoon()
{
    if (m_layoutPending)
        return;
    m_layoutPending = true;
    QTimer::singleShot(0, this, &ResourceView::layoutCards);
}

void ResourceView::markCardsOnScreen()
{
    const QRect visible = viewport()->rect();
    // Cards scrolled out of view (or hidden behind one alone) stop following the clock; they load
    // again when they come back.
    for (auto *card : std::as_const(m_cards)) {
        const QRect area(card->mapTo(viewport(), QPoint(0, 0)), card->size());
        card->setOnScreen(isVisible() && !card->isHidden() && area.intersects(visible));
    }
}

void ResourceView::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    layoutSoon();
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
    layoutSoon();
}

} // namespace nbr
